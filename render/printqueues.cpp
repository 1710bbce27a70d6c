// CUPS destinations and jobs through libcups, the system's paper through libpaper.
#include "render/printqueues.h"

#include <cstdlib>
#include <cups/cups.h>
#include <filesystem>
#include <paper.h>

namespace floppex {

namespace {

// cupsGetNamedDest with no name is the default destination, in lpstat's order.
struct Destination {
    // Looks the destination up once and owns the copy that CUPS allocates; dest stays null when
    // there is no such destination, so users test it before reading it.
    explicit Destination(const char* name)
        : dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name, nullptr)) {}
    ~Destination() {
        if (dest) cupsFreeDests(1, dest);
    }
    // A copy would hold the same pointer and free it a second time.
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    cups_dest_t* dest;
};

std::string lower(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

std::optional<std::string> defaultPrintQueue() {
    Destination d(nullptr);
    if (!d.dest || !d.dest->name) return std::nullopt;
    return std::string(d.dest->name);
}

std::vector<std::string> printQueues() {
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    // An entry with an instance is a saved set of options ("queue/instance") on a queue that has
    // its own entry, so skipping these keeps a queue from being listed again.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) names.emplace_back(dests[i].name);
    cupsFreeDests(n, dests);
    return names;
}

std::optional<PaperSize> paperSizeFromSystemName(std::string_view name) {
    const std::string n = lower(name);
    // The underscore closes the prefix: "iso_a4_210x297mm" matches, while a longer size name such
    // as "a4small" does not pass for A4.
    if (n == "a4" || n.rfind("iso_a4_", 0) == 0) return PaperSize::A4;
    if (n == "letter" || n.rfind("na_letter_", 0) == 0) return PaperSize::Letter;
    return std::nullopt;
}

std::optional<PaperSize> queuePaperSize(const std::string& queue) {
    Destination d(queue.c_str());
    if (!d.dest) return std::nullopt;
    // The first option that is set decides. A "media" naming some other paper gives nothing, even
    // when "PageSize" would name A4 or Letter.
    for (const char* option : {"media", "PageSize"})
        if (const char* v = cupsGetOption(option, d.dest->num_options, d.dest->options))
            return paperSizeFromSystemName(v);
    return std::nullopt;
}

PaperSize systemPaperSize() {
    // libpaper falls back on a built-in paper when nothing names one; the locale knows
    // better then.
    std::error_code ec;
    // PAPERCONF counts only when its file exists, and an empty variable counts as unset. The error
    // code keeps the file tests from throwing.
    const char* conf = std::getenv("PAPERCONF");
    const bool named = (std::getenv("PAPERSIZE") && *std::getenv("PAPERSIZE")) ||
                       (conf && *conf && std::filesystem::exists(conf, ec)) ||
                       std::filesystem::exists(systempapersizefile(), ec);
    if (named) {
        // The name must be asked for between paperinit and paperdone, and it is allocated for the
        // caller, hence the free. A paper that is neither A4 nor Letter falls through to the
        // locale.
        paperinit();
        char* name = systempapername();
        std::optional<PaperSize> paper = name ? paperSizeFromSystemName(name) : std::nullopt;
        std::free(name);
        paperdone();
        if (paper) return *paper;
    }
    return localePaperSize();
}

QueueJob printPdfOnQueue(const std::string& queue, std::span<const std::uint8_t> pdf,
                         const std::string& title) {
    QueueJob job;
    Destination d(queue.c_str());
    if (!d.dest) {
        job.error = "there is no printer \"" + queue + "\"";
        return job;
    }
    http_t* http = CUPS_HTTP_DEFAULT;
    // The job is made first and its document streamed into it afterwards, so a failure from here
    // on must cancel the job or it would stay behind on the server.
    int id = cupsCreateJob(http, queue.c_str(), title.c_str(), 0, nullptr);
    if (id <= 0) {
        job.error = cupsLastErrorString();
        return job;
    }
    if (cupsStartDocument(http, queue.c_str(), id, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        job.error = cupsLastErrorString();
        cupsCancelJob2(http, queue.c_str(), id, 0);
        return job;
    }
    const bool written = cupsWriteRequestData(http, reinterpret_cast<const char*>(pdf.data()),
                                              pdf.size()) == HTTP_STATUS_CONTINUE;
    // Finishing comes first in the condition so that it runs even after a failed write and closes
    // the request; either failure then cancels the job.
    if (cupsFinishDocument(http, queue.c_str()) != IPP_STATUS_OK || !written) {
        job.error = cupsLastErrorString();
        cupsCancelJob2(http, queue.c_str(), id, 0);
        return job;
    }
    // The number is set only once the whole document was accepted, so ok() is false on the earlier
    // returns.
    job.id = id;
    return job;
}

} // namespace floppex
