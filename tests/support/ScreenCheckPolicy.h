#pragma once
// Whether what the screen check finds on a replay's picture or a scene test's
// frame fails the test. The check's own tests always fail on a finding. The
// game still shows some texts a player cannot read (the tray's rarity badges
// under the banner and their own models, some garden panels under the garden
// screen's buttons); until those are mended the replays print their findings
// instead of failing, so a new finding shows in the log of the road that met it.
namespace testing_support {
inline constexpr bool kScreenFindingsFail = false;
} // namespace testing_support
