#pragma once
// The game's log: a normal and an error level. Lines go to stderr and to an
// optional sink (the `pullback` trace), in the order they were written.

#include <functional>
#include <string>
#include <string_view>

namespace pb {

enum class LogLevel { Normal, Error };

class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    void Write(LogLevel level, std::string_view text) const;
    void Info(std::string_view text) const { Write(LogLevel::Normal, text); }
    void Error(std::string_view text) const { Write(LogLevel::Error, text); }

    void SetSink(Sink sink) { sink_ = std::move(sink); }
    // Tests keep stderr quiet; the trace sink still sees every line.
    void SetEcho(bool echo) { echo_ = echo; }

  private:
    Sink sink_;
    bool echo_ = true;
};

}  // namespace pb
