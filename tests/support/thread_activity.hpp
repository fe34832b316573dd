#pragma once
// What the threads of a process have cost, read from /proc: CPU ticks (user and system) and context
// switches (voluntary and not) of each thread. Tests of idle cost compare two snapshots taken some
// seconds apart and check the difference against a generous count.

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace tarn::testing {

struct ThreadCost {
    long ticks = 0;
    long contextSwitches = 0;
};

// Every thread of `pid` (only those whose name is `onlyNamed`, when given), by thread id. A thread that
// ends while it is read is left out.
inline std::map<pid_t, ThreadCost> threadCosts(pid_t pid, std::string_view onlyNamed = {}) {
    std::map<pid_t, ThreadCost> costs;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (!onlyNamed.empty() && name != onlyNamed)
            continue;
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        const auto afterName = stat.rfind(") ");
        if (afterName == std::string::npos)
            continue;
        // From the state (the third field) on: utime and stime are the 14th and 15th fields.
        std::istringstream fields(stat.substr(afterName + 2));
        std::string field;
        ThreadCost cost;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index >= 14)
                cost.ticks += std::stol(field);
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:")) {
                cost.contextSwitches += std::stol(line.substr(line.find(':') + 1));
            }
        }
        costs[static_cast<pid_t>(std::stol(task.path().filename().string()))] = cost;
    }
    return costs;
}

// What the threads alive at `after` cost since `before` (a thread started in between counts whole).
inline ThreadCost costBetween(const std::map<pid_t, ThreadCost>& before,
                              const std::map<pid_t, ThreadCost>& after) {
    ThreadCost total;
    for (const auto& [tid, cost] : after) {
        const auto earlier = before.find(tid);
        total.ticks += cost.ticks - (earlier == before.end() ? 0 : earlier->second.ticks);
        total.contextSwitches +=
            cost.contextSwitches - (earlier == before.end() ? 0 : earlier->second.contextSwitches);
    }
    return total;
}

}  // namespace tarn::testing
