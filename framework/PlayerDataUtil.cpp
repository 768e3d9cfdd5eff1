#include "framework/PlayerDataUtil.h"

int PlayerDataUtil::GetInt(const std::string& key, int defaultValue) {
    return engine::SaveStore::GetInt(FullKey(key), defaultValue);
}

void PlayerDataUtil::SetInt(const std::string& key, int value) {
    engine::SaveStore::SetInt(FullKey(key), value);
}

bool PlayerDataUtil::GetBool(const std::string& key, bool defaultValue) {
    return engine::SaveStore::GetInt(FullKey(key), defaultValue ? 1 : 0) == 1;
}

void PlayerDataUtil::SetBool(const std::string& key, bool value) {
    engine::SaveStore::SetInt(FullKey(key), value ? 1 : 0);
}

std::string PlayerDataUtil::GetString(const std::string& key, const std::string& defaultValue) {
    return engine::SaveStore::GetString(FullKey(key), defaultValue);
}

void PlayerDataUtil::SetString(const std::string& key, const std::string& value) {
    engine::SaveStore::SetString(FullKey(key), value);
}

float PlayerDataUtil::GetFloat(const std::string& key, float defaultValue) {
    return engine::SaveStore::GetFloat(FullKey(key), defaultValue);
}

void PlayerDataUtil::SetFloat(const std::string& key, float value) {
    engine::SaveStore::SetFloat(FullKey(key), value);
}
