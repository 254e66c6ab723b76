#pragma once

#include <cstdint>
#include <memory>

#include "services/StarsMabager.h"

// The application-wide state object: hands out the shop server's API client and keeps the
// customer's purchase-route choice for the run (in memory only). Made on first use, never released;
// its fields are used on the main thread.
class LogicManager {
public:
    // Any thread; the first call creates the object (and with it the API client).
    static std::shared_ptr<LogicManager> getSingleton();

    [[nodiscard]] std::shared_ptr<StarsMabager> getStarsManager() const { return m_starManager; }

    // YES skips the purchase-route dialog.
    [[nodiscard]] bool noNote() const { return m_noNote; }
    void setNoNote(bool noNote) { m_noNote = noNote; }
    // 0 the marketplace link, 1 the shop's own link.
    [[nodiscard]] int32_t chos() const { return m_chos; }
    void setChos(int32_t chos) { m_chos = chos; }
    [[nodiscard]] const std::shared_ptr<StarsMabager>& starManager() const { return m_starManager; }
    void setStarManager(std::shared_ptr<StarsMabager> starManager) { m_starManager = std::move(starManager); }

private:
    LogicManager();

    bool m_noNote = false;
    int32_t m_chos = 0;
    std::shared_ptr<StarsMabager> m_starManager;
};
