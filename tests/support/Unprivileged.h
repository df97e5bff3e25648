// Runs test steps as a user without privileges, so file permissions hold (root reads a file of
// mode 000). As root the steps run in a forked child that has become "nobody"; otherwise in a
// forked child as the same user.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

// The user and group ids the unprivileged steps run as (the current ones when not root).
int UnprivilegedUid();
int UnprivilegedGid();
// Hands `path` (and everything under it) to that user, so its steps may write there.
void GiveToUnprivileged(const std::string& path);
// Runs `steps` in a forked child as that user; its exit status (the value `steps` returns), or
// -1 when the child did not end normally. After the fork only the child's own memory is touched.
int RunUnprivileged(const std::function<int()>& steps);

}  // namespace testing_support
