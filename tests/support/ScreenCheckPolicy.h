#pragma once
// Whether what the screen check finds on a replay's picture or a scene test's
// frame fails the test. It does: every road's pictures and every panel and
// popup opened under the check must read and press as a player needs. The
// switch stays so that a change which is known to leave findings behind can
// print them for a while instead, with the road and step that met each.
namespace testing_support {
inline constexpr bool kScreenFindingsFail = true;
} // namespace testing_support
