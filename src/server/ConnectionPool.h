// A few open connections shared by the server's threads: a thread borrows one for a request or a
// job and gives it back; a broken one is opened again the next time it is wanted, so the server
// outlives a database restart.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/SqlConnection.h"

namespace topple::server {

class ConnectionPool {
  public:
    using Opener = std::function<std::unique_ptr<SqlConnection>(std::string& error)>;
    ConnectionPool(Opener opener, int size);

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> c) : pool_(&pool), c_(std::move(c)) {}
        Lease(Lease&& other) noexcept = default;
        ~Lease();
        explicit operator bool() const { return c_ != nullptr; }
        SqlConnection* operator->() const { return c_.get(); }
        SqlConnection& operator*() const { return *c_; }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<SqlConnection> c_;
    };

    // A connection, or an empty lease (with `error`) when the database cannot be reached now.
    Lease acquire(std::string& error);

  private:
    void release(std::unique_ptr<SqlConnection> c);

    Opener opener_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    int out_ = 0;
    int size_;
};

}  // namespace topple::server
