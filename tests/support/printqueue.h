// The private CUPS server of tests/install/cups_server.py as the tests see it: its queue,
// and the PDF file each job became.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace floppex::test {

/// The queue of the private server, or nothing when the test runs without one.
inline std::optional<std::string> testQueue() {
    const char* q = std::getenv("FLOPPEX_TEST_QUEUE");
    if (!q || !*q || !std::getenv("FLOPPEX_TEST_SPOOL") || !std::getenv("FLOPPEX_TEST_JOBS"))
        return std::nullopt;
    return std::string(q);
}

/// A job of the private server: the document as the server spooled it, and the PDF that
/// the queue printed from it.
struct SpooledJob {
    std::string document;
    std::string printed;
};

/// Job number job once the queue has printed it; empty paths when it did not within the
/// time given.
inline SpooledJob spooledJob(int job, std::chrono::seconds within = std::chrono::seconds(60)) {
    const std::filesystem::path spool = std::getenv("FLOPPEX_TEST_SPOOL");
    const std::string suffix = "job_" + std::to_string(job) + ".pdf";
    char name[32];
    std::snprintf(name, sizeof name, "d%05d-001", job);
    const std::filesystem::path document =
        std::filesystem::path(std::getenv("FLOPPEX_TEST_JOBS")) / name;
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(spool, ec)) {
            const std::string file = e.path().filename().string();
            if (file.size() < suffix.size() ||
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            // cups-pdf writes the file in place; it is whole when its size stops growing.
            auto size = std::filesystem::file_size(e.path(), ec);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!ec && size > 0 && size == std::filesystem::file_size(e.path(), ec) &&
                std::filesystem::exists(document, ec))
                return {document.string(), e.path().string()};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
}

} // namespace floppex::test
