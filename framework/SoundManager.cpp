/*
 * Plays named effects and music by looking the name up in a clip list and handing the matching
 * entry to an audio player. Initialize, run from Awake, must come before any playback, because it
 * fills the pool and creates the music source. The static play calls check the player's switch,
 * fetch the instance and look up the entry, stopping at the first step that yields nothing. A
 * pooled player counts as idle while its game object is inactive; the pool keeps no other record
 * of who is busy.
 */
#include "framework/SoundManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/AudioSourceCtrl.h"
#include "framework/PlayerData.h"

BREW_REGISTER_COMPONENT(SoundManager)

namespace {
// tolower is undefined for negative values, so each byte goes through unsigned char first.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The first match wins when two entries differ only in case. The pointer aims into the list and
// holds only until that list changes; the getters return copies that outlive it.
const SoundManager::AudioData* Find(const std::vector<SoundManager::AudioData>& list,
                                    const std::string& clipName) {
    const std::string wanted = Lower(clipName);
    for (const auto& entry : list)
        if (Lower(entry.clipName) == wanted) return &entry;
    return nullptr;
}
} // namespace

void SoundManager::VisitFields(engine::FieldVisitor& v) {
    v("audioSourcePrefab", audioSourcePrefab);
    v("musicData", musicData);
    v("clipData", clipData);
    v("audioSources", audioSources);
    v("musicSource", musicSource);
}

void SoundManager::Awake() {
    Initialize();
}

void SoundManager::Initialize() {
    audioSources.clear();
    for (int i = 0; i < initialPlayers; ++i)
        AddSrc();
    musicSource = gameObject()->AddComponent<engine::AudioSource>();
    musicSource->SetLoop(true);
    // Music starts only when asked for, never by the object waking up.
    musicSource->SetPlayOnAwake(false);
}

engine::Ref<AudioSourceCtrl> SoundManager::AddSrc() {
    engine::Ref<AudioSourceCtrl> player;
    if (audioSourcePrefab) {
        player = engine::Instantiate(audioSourcePrefab, transform());
    } else {
        // A manager made without its template still plays, on plain players.
        auto go = engine::GameObject::Create("AudioSourceCtrl");
        go->transform()->SetParent(transform(), false);
        go->AddComponent<engine::AudioSource>();
        player = go->AddComponent<AudioSourceCtrl>();
    }
    // A failed creation leaves the pool untouched; PlaySound and PlayLooping test for the empty
    // result.
    if (!player) return {};
    if (auto source = player->audioSource()) source->SetPlayOnAwake(false);
    // Inactive means idle: without this, GetSrc would pass over the new player as busy.
    player->gameObject()->SetActive(false);
    audioSources.push_back(player);
    return player;
}

// Handing out a player does not mark it busy: until something activates it, the next call returns
// the same one. With all 10 starting players active, the call adds an eleventh.
engine::Ref<AudioSourceCtrl> SoundManager::GetSrc() {
    for (const auto& player : audioSources)
        if (player && !player->gameObject()->activeSelf()) return player;
    return AddSrc();
}

SoundManager::AudioData SoundManager::GetClipData(const std::string& clipName) const {
    if (const auto* entry = Find(clipData, clipName)) return *entry;
    engine::Log::Warning("No clipData with name " + clipName);
    return {};
}

SoundManager::AudioData SoundManager::GetMusicData(const std::string& clipName) const {
    if (const auto* entry = Find(musicData, clipName)) return *entry;
    engine::Log::Warning("No musicData with name " + clipName);
    return {};
}

void SoundManager::PlayMusic(const std::string& clipName) {
    if (!PlayerData::MusicEnabled()) return;
    auto manager = Instance();
    if (!manager) return;
    AudioData data = manager->GetMusicData(clipName);
    if (!data.clip) {
        engine::Log::Info("No audioclip in musicData: " + data.clipName);
        return;
    }
    manager->musicSource->SetClip(data.clip);
    manager->musicSource->SetVolume(data.volume);
    manager->musicSource->Stop();
    manager->musicSource->Play();
}

void SoundManager::StopMusic() {
    // The music switch is not consulted here, so a track can still be stopped after music was
    // turned off.
    auto manager = Instance();
    if (manager && manager->musicSource) manager->musicSource->Stop();
}

void SoundManager::PlaySound(const std::string& clipName, const engine::Vector3& pos, float volume,
                             float pitch) {
    if (!PlayerData::SoundEnabled()) return;
    auto manager = Instance();
    if (!manager) return;
    AudioData data = manager->GetClipData(clipName);
    // An unknown name and an entry without a clip both end here, before a player is looked for.
    if (!data.clip) return;
    auto player = manager->GetSrc();
    if (!player) return;
    player->transform()->SetPosition(pos);
    player->PlaySound(data, volume, pitch);
}

engine::Ref<AudioSourceCtrl> SoundManager::PlayLooping(const std::string& clipName, float volume,
                                                       float pitch) {
    if (!PlayerData::SoundEnabled()) return {};
    auto manager = Instance();
    if (!manager) return {};
    AudioData data = manager->GetClipData(clipName);
    if (!data.clip) return {};
    auto player = manager->GetSrc();
    if (!player) return {};
    player->PlayLooping(data, volume, pitch);
    return player;
}
