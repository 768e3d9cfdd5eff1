/*
 * The template base listens to PlayerData::OnValueChanged between OnEnable and OnDisable. Each
 * change runs OnDataChanged, which puts the subclass's sprite on the image and then lets
 * SetupImageSettings adjust the rest. The subclass supplies only those two steps.
 */
#pragma once
// On-screen images bound to saved values; they refresh while enabled whenever
// the save data changes.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/serial/Field.h"
#include "engine/ui/Image.h"
#include "framework/PlayerData.h"

template <typename T> class ImageDataDisplayerBase : public engine::Behaviour {
public:
    T data{};
    engine::Ref<engine::Image> _image;

    void VisitFields(engine::FieldVisitor& v) override {
        v("data", data);
        v("_image", _image);
    }

    engine::Ref<engine::Image> image() {
        if (!_image) _image = GetComponent<engine::Image>();
        return _image;
    }

    void OnEnable() override {
        handle = PlayerData::OnValueChanged.AddListener([this] { OnDataChanged(); });
        // The listener hears only later changes, so one refresh is made here to catch up with what
        // changed while disabled.
        OnDataChanged();
    }
    void OnDisable() override {
        // The listener captures this, so it must be removed before the component goes away.
        PlayerData::OnValueChanged.RemoveListener(handle);
        handle = 0;
    }
    virtual void OnDataChanged() {
        if (auto img = image()) img->sprite = GetSprite();
        // Runs even when no image was found, so an override has to check image() itself.
        SetupImageSettings();
    }
    virtual std::shared_ptr<engine::Sprite> GetSprite() = 0;
    virtual void SetupImageSettings() = 0;

private:
    engine::Event<>::Handle handle = 0;
};

enum class ImageDataDisplayerValues { Star = 0 };

class ImageDataDisplayer : public ImageDataDisplayerBase<ImageDataDisplayerValues> {
public:
    using Values = ImageDataDisplayerValues;

    // The picture stays as the designer set it.
    std::shared_ptr<engine::Sprite> GetSprite() override;
    void SetupImageSettings() override;
};
