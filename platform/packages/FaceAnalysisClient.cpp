#include "platform/packages/FaceAnalysisClient.h"

FaceAnalysisClient& FaceAnalysisClient::shared()
{
    static FaceAnalysisClient client;
    return client;
}

void FaceAnalysisClient::initialize(std::string apiKey, std::string apiSecret, Region region)
{
    std::lock_guard lock(m_mutex);
    m_apiKey = std::move(apiKey);
    m_apiSecret = std::move(apiSecret);
    m_region = region;
    m_initialized = true;
}

bool FaceAnalysisClient::isInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

std::string FaceAnalysisClient::apiKey() const
{
    std::lock_guard lock(m_mutex);
    return m_apiKey;
}

std::string FaceAnalysisClient::apiSecret() const
{
    std::lock_guard lock(m_mutex);
    return m_apiSecret;
}

FaceAnalysisClient::Region FaceAnalysisClient::region() const
{
    std::lock_guard lock(m_mutex);
    return m_region;
}

void FaceAnalysisClient::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    m_initialized = false;
    m_apiKey.clear();
    m_apiSecret.clear();
    m_region = Region::China;
}
