// Borrowing and returning database connections; see ConnectionPool.h.
#include "server/ConnectionPool.h"

namespace topple::server {

ConnectionPool::ConnectionPool(Opener opener, int size)
    : opener_(std::move(opener)), size_(size < 1 ? 1 : size) {}

ConnectionPool::Lease::~Lease() {
    if (c_) pool_->release(std::move(c_));
}

ConnectionPool::Lease ConnectionPool::acquire(std::string& error) {
    std::unique_ptr<SqlConnection> c;
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || out_ < size_; });
        if (!idle_.empty()) {
            c = std::move(idle_.back());
            idle_.pop_back();
        }
        ++out_;
    }
    if (c && !c->healthy()) c.reset();
    if (!c) c = opener_(error);
    if (!c) {
        std::lock_guard lock(mutex_);
        --out_;
        freed_.notify_one();
    }
    return Lease(*this, std::move(c));
}

void ConnectionPool::release(std::unique_ptr<SqlConnection> c) {
    std::lock_guard lock(mutex_);
    --out_;
    // A connection that lost its server is dropped rather than handed to the next thread.
    if (c->healthy()) idle_.push_back(std::move(c));
    freed_.notify_one();
}

}  // namespace topple::server
