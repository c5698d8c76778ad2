#pragma once
// How many threads a run works on: the number asked for (the --threads option, else the
// environment variable TREMO_THREADS), or by default every core the process may run on.
#include <optional>
#include <string_view>

namespace tremo {

// The environment variable that sets the thread count when no option does.
inline constexpr const char* kThreadsVariable = "TREMO_THREADS";

// The cores the process may run on (its CPU affinity mask), at least 1.
int available_cores();

// More threads than this are never started.
inline constexpr int kMaxThreads = 1024;

// A thread count written as digits only, from 1 to kMaxThreads; nothing otherwise (the one rule
// of --threads and of TREMO_THREADS).
std::optional<int> parse_thread_count(std::string_view text);

// The threads of a run: `asked` when it is 1 or more, else the count `env_value` holds (the text
// of TREMO_THREADS, nullptr when it is not set) when it is valid, else available_cores(); at
// most kMaxThreads.
int resolve_thread_count(int asked, const char* env_value);

}  // namespace tremo
