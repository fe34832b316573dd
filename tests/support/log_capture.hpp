#pragma once
// Test helper: keeps every record the logging core hands over while the object lives, from every
// thread, instead of letting it reach standard output or standard error.

#include <mutex>
#include <string>
#include <vector>

#include "platform/logging/log.hpp"

namespace tarn::testing {

class LogCapture {
  public:
    struct Entry {
        logging::Channel channel;
        logging::Level level;
        logging::Stream stream;
        std::string message;
        std::string line;
    };

    std::vector<Entry> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // The whole lines, in order: of every channel, or of one.
    std::vector<std::string> lines() const {
        return collect([](const Entry&) { return true; }, &Entry::line);
    }
    std::vector<std::string> lines(logging::Channel channel) const {
        return collect([channel](const Entry& entry) { return entry.channel == channel; }, &Entry::line);
    }
    // The callers' messages of one channel, in order.
    std::vector<std::string> messages(logging::Channel channel) const {
        return collect([channel](const Entry& entry) { return entry.channel == channel; }, &Entry::message);
    }

  private:
    template <typename Keep>
    std::vector<std::string> collect(Keep keep, std::string Entry::*field) const {
        std::vector<std::string> out;
        for (auto& entry : entries()) {
            if (keep(entry))
                out.push_back(std::move(entry.*field));
        }
        return out;
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    // Last, so that it is installed once the rest exists and removed before the rest goes.
    logging::ScopedSink sink_{[this](const logging::Record& record) {
        std::lock_guard lock(mutex_);
        entries_.push_back({record.channel, record.level, record.stream, std::string(record.message),
                            std::string(record.line)});
    }};
};

}  // namespace tarn::testing
