#pragma once
// The one place that knows libc++ 14 only ships the coroutine TS header.

#if __has_include(<coroutine>) && !defined(__EMSCRIPTEN__)
#include <coroutine>
namespace pb::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace pb::coro
#else
#include <experimental/coroutine>
namespace pb::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace pb::coro
#endif
