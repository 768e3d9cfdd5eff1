#pragma once
// What a tap would do now, and at what price: one answer that both the tap
// and the screen read, so a tap never pays for something other than what its
// panel shows. A tap pays only once that panel has been drawn long enough to
// be read: a quick second tap must not buy what the first one revealed. What
// costs nothing (a crop collected, a plain chest opened) is taken at once.
#include "engine/core/GameObject.h"

struct TapOffer {
    enum class Action {
        None,       // a tap does nothing here
        Buy,        // buys a building
        Skip,       // finishes running work at once (a video)
        Collect,    // collects what is ripe or waiting
        Open,       // opens a dug-up chest
        Upgrade,    // buys the mana tree's next level
        Repair,     // repairs the portal
        Travel,     // goes through the active portal
        SendWorker, // sends a Brewling into a free slot
        Merge,      // starts the merge level
        SpeedUp,    // the work-speed boost (a video)
    };

    // How long a freshly drawn price stays out of a tap's reach, in seconds.
    static constexpr float kReadTime = 0.5f;

    Action action = Action::None;
    int rock = 0;
    int wood = 0;
    int crystals = 0;
    bool video = false;     // paid by watching a video instead
    bool affordable = true; // the stock covers the price (a greyed price when not)
    // The panel that shows the offer; none where nothing needs reading first.
    // One of the site's world panels, laid out on the screen by its
    // GardenPanelInView: the garden looks for drawn offers only on those.
    engine::Ref<engine::GameObject> panel;
    // The frame time at which the panel first drew this very offer; below 0
    // while it has not been drawn.
    float shownSince = -1.0f;

    // The same offer: the same action at the same price on the same panel.
    bool SameAs(const TapOffer& o) const {
        return action == o.action && rock == o.rock && wood == o.wood && crystals == o.crystals &&
               video == o.video && affordable == o.affordable && panel == o.panel;
    }
    // Whether taking it costs the player: a price, or a video to watch.
    bool Costs() const { return rock > 0 || wood > 0 || crystals > 0 || video; }
    // Whether a tap at `now` may take it: it costs nothing (a collect), it
    // has no panel to read, or its panel has shown it for the read time.
    bool Read(float now) const {
        return !Costs() || !panel || (shownSince >= 0.0f && now - shownSince >= kReadTime);
    }
};

// Follows one offer from frame to frame and stamps when its panel first drew
// it; a changed offer (a new action, a new price) starts unread again.
class TapOfferWatch {
public:
    // Once a frame, with the offer as it stands and whether its panel is drawn.
    void See(const TapOffer& offer, bool drawn, float now) {
        if (!drawn) {
            seen = TapOffer{};
            return;
        }
        if (!seen.SameAs(offer) || seen.shownSince < 0.0f) {
            seen = offer;
            seen.shownSince = now;
        }
    }
    // The offer with its shown time, when it is the one watched.
    TapOffer Stamped(TapOffer offer) const {
        offer.shownSince = seen.SameAs(offer) ? seen.shownSince : -1.0f;
        return offer;
    }

private:
    TapOffer seen;
};
