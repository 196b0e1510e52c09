// A sound by name: assets/sounds/<name>.wav. Headless runs need only the name; an empty clip plays nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class AudioClip {
  public:
    AudioClip() = default;
    explicit AudioClip(std::string name, float durationSeconds = 0.0f)
        : name_(std::move(name)), duration_(durationSeconds) {}

    // The clip of that name, with its duration read from the file's header when the file is
    // there. A name that is not a plain file name (a path, "..") is one error line and an empty clip.
    static AudioClip load(std::string_view name);

    const std::string& name() const { return name_; }
    // Seconds; 0 when unknown.
    float duration() const { return duration_; }
    bool empty() const { return name_.empty(); }
    // The file a real backend plays, confined to the asset root; nothing when it is missing.
    std::optional<std::filesystem::path> file() const;

    bool operator==(const AudioClip& o) const { return name_ == o.name_; }

  private:
    std::string name_;
    float duration_ = 0.0f;
};

}  // namespace platform
