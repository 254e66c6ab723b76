/*
 * Builds the one LogicManager on first use and hands it the shared StarsMabager instance as its
 * API client.
 */
#include "services/LogicManager.h"

LogicManager::LogicManager() : m_starManager(StarsMabager::shareInstance()) { }

std::shared_ptr<LogicManager> LogicManager::getSingleton()
{
    static const std::shared_ptr<LogicManager> singleton(new LogicManager());
    return singleton;
}
