#pragma once

#include <memory>
#include <string>

// The current user record: the face-analysis key, set once at start-up (before any screen exists)
// and only read afterwards, also from background work.
class UserEntity {
public:
    static std::shared_ptr<UserEntity> create() { return std::make_shared<UserEntity>(); }

    [[nodiscard]] const std::string& faceAPIKey() const { return m_faceAPIKey; }
    void setFaceAPIKey(std::string faceAPIKey) { m_faceAPIKey = std::move(faceAPIKey); }

private:
    std::string m_faceAPIKey;
};
