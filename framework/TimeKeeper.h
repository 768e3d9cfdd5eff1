#pragma once
// Slow motion and freezes requested by several callers at once: at every
// frame the strongest slow-down wins.
#include <vector>

#include "framework/Singletons.h"

class TimeKeeper : public SingletonCreate<TimeKeeper> {
public:
    class TimeCommand {
    public:
        int timeIdx = 0;
        float startTime = 0;
        float fadeInDuration = -1;
        float fadeOutDuration = -1;
        float totalDuration = -1;
        bool useUnscaledTime = false;

        TimeCommand(float timeScale, float duration, float fadeIn, float fadeOut, bool unscaledTime);

        float targetTimeScale() const { return target; }
        void SetTargetTimeScale(float v) { target = v; }
        float weight() const { return currentWeight; }
        void SetWeight(float v) { currentWeight = v; }
        float currentTime() const;

        // Recomputes the weight; true once the command has ended.
        bool Update();
        void FadeOut(float duration);

        // Returns the next id and advances the process-wide counter.
        static int nextTimeIdx();

    private:
        float target = 1;
        float currentWeight = 0;
        inline static int idCounter = 0;
    };

    std::vector<TimeCommand> timeStack;
    std::vector<int> toRemove;

    static int SetTimeScale(float timeScale, float duration, float fadeInDuration, float fadeOutDuration,
                            bool unscaledTime);
    static int SetTimeScale(float timeScale, float duration, bool unscaledTime);
    static int SetTimeScale(float timeScale, bool unscaledTime, float fadeInDuration);
    static void StopTimeIdx(int timeIdx);
    static void StopTimeIdx(int timeIdx, float fadeOutDuration);
    static void ResetTimeScaling();
    static float currentTimeScale();

    void Update() override;

private:
    void UpdateTimeStack();
    float CombinedTimeScale() const;
};
