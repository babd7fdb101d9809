// The hidapi functions the program calls, served by the simulated units.

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "Bus.h"

using namespace sim;

namespace {

constexpr unsigned short kUsagePage = 0xFF00;
constexpr unsigned short kUsage = 0x0001;
// describe() picks between the two release numbers by the unit's mode, just as it picks between
// the two product names below.
constexpr unsigned short kApplicationRelease = 0x0100;
constexpr unsigned short kBootLoaderRelease = 0x0010;
constexpr wchar_t kManufacturer[] = L"Tessaly";
constexpr wchar_t kApplicationProduct[] = L"Tessaly DSP Amplifier";
constexpr wchar_t kBootLoaderProduct[] = L"Tessaly Boot Loader";
constexpr wchar_t kNoError[] = L"Success";
constexpr uint8_t kReportId = 0;

// The extra element holds the terminator, which the copy of size + 1 characters brings along. The
// buffer comes from new[] and is released with delete[] in hid_free_enumeration.
char *copyText(const std::string &s)
{
    char *out = new char[s.size() + 1];
    std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

wchar_t *copyText(const std::wstring &s)
{
    wchar_t *out = new wchar_t[s.size() + 1];
    std::wmemcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// Builds one list node with its own copies of the strings, so the list stays usable after the bus
// mutex is released and the unit changes. The braces zero the node, so its next is null and ends
// the list until another node is linked. The caller holds the bus mutex.
hid_device_info *describe(const Unit &u, int id)
{
    const bool bootLoader = u.state.mode == Mode::BootLoader;
    auto *info = new hid_device_info{};
    info->path = copyText(u.path);
    info->vendor_id = kVendorId;
    info->product_id = kProductId;
    // Made from the id alone, so it stays the same when the unit's path or mode changes: id 3
    // gives "TSL100003".
    info->serial_number = copyText(L"TSL" + std::to_wstring(100000 + id));
    info->release_number = bootLoader ? kBootLoaderRelease : kApplicationRelease;
    info->manufacturer_string = copyText(std::wstring(kManufacturer));
    info->product_string = copyText(std::wstring(bootLoader ? kBootLoaderProduct : kApplicationProduct));
    info->usage_page = kUsagePage;
    info->usage = kUsage;
    info->interface_number = 0;
    info->bus_type = HID_API_BUS_USB;
    return info;
}

// Compares addresses without dereferencing dev, so a null or already closed pointer gives nullptr
// instead of a bad access. The caller holds the bus mutex, and the result may be used only while
// it does.
Handle *findHandle(Bus &b, const hid_device *dev)
{
    for (const auto &h : b.handles) {
        if (h.get() == dev)
            return h.get();
    }
    return nullptr;
}

} // namespace

// Touches the bus and reports success. The other functions fetch the bus themselves, so none of
// them relies on this call having come first.
int HID_API_EXPORT hid_init(void)
{
    bus();
    return 0;
}

// Leaves the bus, its units and open handles as they are; a handle ends with hid_close.
int HID_API_EXPORT hid_exit(void)
{
    return 0;
}

// An id of 0 matches any vendor or product, as hidapi defines it. The bus is advanced before the
// units are read, so the list shows who is attached at this moment. The result is null when
// nothing matches, otherwise a list in id order that the caller frees with hid_free_enumeration.
struct hid_device_info HID_API_EXPORT *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    advance(b, Clock::now());
    if ((vendor_id && vendor_id != kVendorId) || (product_id && product_id != kProductId))
        return nullptr;
    hid_device_info *first = nullptr;
    // Points at the link to fill: first the head, then the next field of the node just added, so
    // the first node needs no special case.
    hid_device_info **next = &first;
    for (int id = 0; id < kMaxUnits; ++id) {
        const Unit &u = b.units[size_t(id)];
        if (!u.present || !u.attached)
            continue;
        *next = describe(u, id);
        next = &(*next)->next;
    }
    return first;
}

void HID_API_EXPORT hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs) {
        // Read before the node is deleted, as it is gone afterwards. A null list skips the loop.
        hid_device_info *next = devs->next;
        delete[] devs->path;
        delete[] devs->serial_number;
        delete[] devs->manufacturer_string;
        delete[] devs->product_string;
        delete devs;
        devs = next;
    }
}

// A null path never enters the loop and ends as "No such device", like an unknown path or a
// detached unit.
HID_API_EXPORT hid_device *hid_open_path(const char *path)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    advance(b, Clock::now());
    for (int id = 0; path && id < kMaxUnits; ++id) {
        Unit &u = b.units[size_t(id)];
        // Uses up one planned failure and leaves through the common failure exit: with failOpens
        // at 2, two opens fail and the third succeeds.
        if (u.present && u.attached && u.path == path && u.faults.failOpens > 0) {
            --u.faults.failOpens;
            break;
        }
        if (u.present && u.attached && u.path == path) {
            auto h = std::make_unique<Handle>();
            h->unit = id;
            h->session = u.session;
            b.handles.push_back(std::move(h));
            b.lastError = kNoError;
            // The bus owns the handle through a unique_ptr, so this address stays good when the
            // container grows, until hid_close removes the entry.
            return b.handles.back().get();
        }
    }
    b.lastError = L"No such device";
    return nullptr;
}

// Returns the full length, report id included, or -1 with the reason kept in the handle for
// hid_error. An unknown handle gives a bare -1, as there is nowhere to keep a reason.
int HID_API_EXPORT hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    Bus &b = bus();
    Clock::time_point transferred;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        advance(b, Clock::now());
        Handle *h = findHandle(b, dev);
        if (!h)
            return -1;
        if (!isLive(b, *h)) {
            h->error = L"Device disconnected";
            return -1;
        }
        // One id byte plus 1 to 64 data bytes, so lengths 2 to 65 pass. The null and length tests
        // come first because data[0] is read last.
        if (!data || length < 2 || length > size_t(kReportSize) + 1 || data[0] != kReportId) {
            h->error = L"Not an output report of this device";
            return -1;
        }
        Unit &u = b.units[size_t(h->unit)];
        // Decided before receiveReport, so the unit sees nothing of a write that fails on purpose.
        if (u.faults.failWrites > 0) {
            --u.faults.failWrites;
            h->error = L"Write failed";
            return -1;
        }
        // Starts as zeros, so a short write is padded: length 11 gives 10 data bytes followed by
        // 54 zeros.
        Report report{};
        std::copy(data + 1, data + length, report.begin());
        transferred = receiveReport(b, h->unit, report);
        h->error = kNoError;
    }
    // Waits out the transfer time after the scope above has released the mutex, so other threads
    // can read or write meanwhile.
    std::this_thread::sleep_until(transferred);
    return static_cast<int>(length);
}

// Loops until a report is due, the unit is gone or the time is up. The handle is looked up anew on
// each pass because waiting releases the mutex, and hid_close may destroy the handle in that time.
int HID_API_EXPORT hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    Bus &b = bus();
    std::unique_lock<std::mutex> lock(b.mutex);
    const bool forever = milliseconds < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        Handle *h = findHandle(b, dev);
        if (!h)
            return -1;
        const Clock::time_point now = Clock::now();
        advance(b, now);
        // Reports already sent stay readable after the unit went away, as with a real driver.
        if (!h->reports.empty() && h->reports.front().availableAt <= now) {
            // A short buffer gets the start of the report and the rest is dropped with it: length
            // 10 returns 10, and the other 54 bytes are lost.
            const size_t n = std::min(length, size_t(kReportSize));
            std::copy_n(h->reports.front().bytes.begin(), n, data);
            h->reports.pop_front();
            return static_cast<int>(n);
        }
        if (h->reports.empty() && !isLive(b, *h)) {
            h->error = L"Device disconnected";
            return -1;
        }
        // Tested after the queue, so a timeout of 0 still delivers a report that is already due.
        if (!forever && now >= deadline)
            return 0;
        // Sleeps until the deadline or the front report's arrival, whichever is earlier: with 100
        // ms left and a report due in 30 ms, it wakes after 30. max() means no limit and goes to
        // the plain wait, since wait_until can overflow on it.
        Clock::time_point wakeAt = forever ? Clock::time_point::max() : deadline;
        if (!h->reports.empty())
            wakeAt = std::min(wakeAt, h->reports.front().availableAt);
        if (wakeAt == Clock::time_point::max())
            b.changed.wait(lock);
        else
            b.changed.wait_until(lock, wakeAt);
    }
}

int HID_API_EXPORT hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    return hid_read_timeout(dev, data, length, -1);
}

// Destroys the handle, then wakes blocked reads: one that was waiting on it no longer finds it and
// returns -1. An unknown or null pointer removes nothing.
void HID_API_EXPORT hid_close(hid_device *dev)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.handles.erase(std::remove_if(b.handles.begin(), b.handles.end(),
                                   [dev](const std::unique_ptr<Handle> &h) { return h.get() == dev; }),
                    b.handles.end());
    b.changed.notify_all();
}

// A null device asks for the result of the last hid_open_path. The text belongs to the bus or the
// handle, so it holds only until that error changes or the handle is closed.
HID_API_EXPORT const wchar_t *hid_error(hid_device *dev)
{
    Bus &b = bus();
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!dev)
        return b.lastError.empty() ? kNoError : b.lastError.c_str();
    const Handle *h = findHandle(b, dev);
    if (!h || h->error.empty())
        return kNoError;
    return h->error.c_str();
}
