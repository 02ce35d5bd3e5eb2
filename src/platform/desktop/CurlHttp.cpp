/*
 * Runs HTTP requests through one libcurl multi handle on a worker thread and hands the results
 * back through the main queue. A request is a Transfer that submit() puts in pending_ under the
 * mutex; the worker takes it over, and finish() turns its outcome into a response. Pictures take
 * extra steps: asks for the same address share one download, a limited number run at once, and
 * decoded ones are kept for a while. The worker's maps and counters need no lock, since the
 * destructor touches them only after joining the thread.
 */
#include "platform/desktop/CurlHttp.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <curl/curl.h>

#include "platform/Log.h"
#include "platform/desktop/PictureDecoder.h"

namespace eng {
namespace {

void log(const std::string& line) {
    Log::write("http: " + line);
}

// scheme://host/path: the query may carry a token and stays out of the log.
std::string loggable(const std::string& url) {
    // Cut at the first ? or #, so "/a.png?k=1" is logged as "/a.png". With neither present,
    // find_first_of gives npos and the whole text stays.
    return url.substr(0, url.find_first_of("?#"));
}

void init_curl_once() {
    static std::once_flag once;
    // Not every libcurl build has a thread-safe global setup, so it runs once per process, and a
    // second client made meanwhile waits here for it to end.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            log("curl_global_init failed");
    });
}

using Clock = std::chrono::steady_clock;

struct RecentPicture {
    HttpResponse response;
    Clock::time_point at;
    // The size counted at insertion; forget_recent() subtracts this same number, which keeps
    // recent_bytes_ exact.
    std::size_t bytes = 0;
};

// One request and all that curl points into while it runs. It lives on the heap and passes from
// list to list by unique_ptr, so the addresses of its body and error buffer given to curl stay
// good.
struct Transfer {
    std::string method; // for log lines
    std::string url;
    bool decode_image = false;
    bool is_post = false;
    std::vector<FormField> fields;
    Http::Done done;
    std::vector<Http::Done> joined; // later asks for the same picture while this one was on its way

    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::size_t max_body = 0;
    bool too_big = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The multi handle has let go of the easy handle by now, so the mime may go.
        if (easy)
            curl_easy_cleanup(easy);
        curl_mime_free(mime);
        curl_slist_free_all(headers);
    }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // Checked before appending, so the body never passes the limit: with a limit of 10 and 8 bytes
    // held, a chunk of 3 is refused and 8 remain. Curl reports this as a plain write error, and
    // too_big lets finish() name the real reason.
    if (t->body.size() + n > t->max_body) {
        t->too_big = true;
        return 0; // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

} // namespace

class CurlHttp::Impl {
public:
    Impl(MainQueue& queue, CurlHttpOptions options) : queue_(queue), options_(options) {
        init_curl_once();
        multi_ = curl_multi_init();
        if (!multi_) {
            log("curl_multi_init failed: requests will fail");
            return;
        }
        // Connections, open and kept, stay few whatever the game asks for, so the process keeps descriptors for
        // its own files (the settings) and the socket.
        curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, options_.max_connections);
        curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, options_.max_connections);
        // Started last, because run() uses multi_ at once.
        thread_ = std::thread([this] { run(); });
    }

    ~Impl() {
        *alive_ = false;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        if (multi_) {
            // Ends a poll under way. A wakeup sent just before the poll begins is remembered and
            // ends that one, so the join does not wait out the poll's timeout.
            curl_multi_wakeup(multi_);
            if (thread_.joinable())
                thread_.join();
            // Each easy handle must leave the multi handle before ~Transfer cleans it up, and the
            // multi handle goes last.
            for (auto& [easy, transfer] : active_)
                curl_multi_remove_handle(multi_, easy);
            active_.clear();
            curl_multi_cleanup(multi_);
        }
    }

    void submit(std::unique_ptr<Transfer> t) {
        t->max_body = options_.max_body;
        // Without a multi handle there is no worker, so the failure is posted from the calling
        // thread.
        if (!multi_) {
            fail_now(std::move(t), "HTTP is not available");
            return;
        }
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(t));
        }
        curl_multi_wakeup(multi_);
    }

private:
    void fail_now(std::unique_ptr<Transfer> t, const std::string& error, bool logged = true) {
        HttpResponse response;
        response.error = error;
        complete(*t, std::move(response), logged);
    }

    // Worker thread from here on.
    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> incoming;
            {
                std::lock_guard lock(mutex_);
                if (stop_)
                    return;
                // Taking the whole list by swap keeps the lock short: submit() never waits for
                // network work or for a picture being decoded.
                incoming.swap(pending_);
            }
            for (auto& t : incoming)
                accept(std::move(t));
            start_waiting_pictures();
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                // Removing the handle in finish() invalidates msg, so both values are passed as
                // copies.
                if (msg->msg == CURLMSG_DONE)
                    finish(msg->easy_handle, msg->data.result);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    // Pictures go a few at a time and once per address: an ask for an address already on its way joins it. Other
    // requests (discovery, upload, Graph) never wait behind pictures.
    void accept(std::unique_ptr<Transfer> t) {
        if (!t->decode_image)
            return start(std::move(t));
        if (auto it = pictures_.find(t->url); it != pictures_.end()) {
            // Only the callback is kept; the rest of this Transfer is dropped. complete() later
            // gives the one response to all who joined.
            it->second->joined.push_back(std::move(t->done));
            return;
        }
        if (auto it = recent_.find(t->url); it != recent_.end()) {
            // Age counts from the time of decoding, and a hit does not renew it. An entry too old
            // is dropped below and the picture fetched again.
            if (Clock::now() - it->second.at < std::chrono::milliseconds(options_.recent_picture_ms))
                return complete(*t, it->second.response);
            forget_recent(it);
        }
        if (waiting_.size() >= options_.max_waiting_pictures) {
            if (!queue_full_logged_)
                log("too many pictures waiting (" + std::to_string(waiting_.size()) + "); further ones are refused");
            // Logged once per jam: the flag is cleared only when waiting_ has run empty.
            queue_full_logged_ = true;
            return fail_now(std::move(t), "too many pictures waiting", false);
        }
        // The plain pointer survives the later moves of t, since only the unique_ptr moves and not
        // the Transfer.
        pictures_.emplace(t->url, t.get());
        waiting_.push_back(std::move(t));
    }

    void start_waiting_pictures() {
        // With a limit of 4, one picture running and 5 waiting, three start here and two stay for
        // a later round.
        while (pictures_running_ < options_.max_pictures && !waiting_.empty()) {
            std::unique_ptr<Transfer> t = std::move(waiting_.front());
            waiting_.pop_front();
            ++pictures_running_;
            start(std::move(t));
        }
        if (waiting_.empty())
            queue_full_logged_ = false;
    }

    void start(std::unique_ptr<Transfer> t) {
        t->easy = curl_easy_init();
        if (!t->easy)
            return fail_now(std::move(t), "cannot start the request");
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        // Keeps curl from using signals for timeouts, which is not safe in a program with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.timeout_ms);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, options_.max_redirects);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are held to the same two schemes, so a server cannot send the client on to a
        // file address.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // This stops a body whose announced length is too large before it is read; on_body()
        // counts what really arrives, for servers that announce none.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_body));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "kalvo-tenri");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        if (t->is_post) {
            t->mime = curl_mime_init(e);
            for (const auto& field : t->fields) {
                curl_mimepart* part = curl_mime_addpart(t->mime);
                curl_mime_name(part, field.name.c_str());
                // Curl copies the data, so the fields can be cleared below. The explicit size lets
                // a value contain zero bytes.
                curl_mime_data(part, field.value.data(), field.value.size());
                // The file name only after the data, or the data would reset it.
                if (!field.filename.empty())
                    curl_mime_filename(part, field.filename.c_str());
                if (!field.content_type.empty())
                    curl_mime_type(part, field.content_type.c_str());
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
            // No "Expect: 100-continue", which stalls an upload for a second on many servers.
            t->headers = curl_slist_append(nullptr, "Expect:");
            // Curl does not copy this list; it has to live until the easy handle is cleaned up,
            // which ~Transfer sees to.
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
            t->fields.clear();
        }
        if (curl_multi_add_handle(multi_, e) != CURLM_OK)
            return fail_now(std::move(t), "cannot start the request");
        active_.emplace(e, std::move(t));
    }

    void finish(CURL* easy, CURLcode code) {
        auto it = active_.find(easy);
        if (it == active_.end())
            return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active_.erase(it);
        // Has to come before t is destroyed. The easy handle itself stays usable, so its status
        // can still be read below.
        curl_multi_remove_handle(multi_, easy);
        if (t->decode_image) {
            pictures_.erase(t->url);
            --pictures_running_;
        }

        HttpResponse response;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        // The order matters: an oversized body also sets a curl error code, and its vaguer text
        // would win if that were tested first. An HTTP error such as 404 is a success to curl, so
        // the status is looked at last and gives "HTTP 404".
        if (t->too_big || code == CURLE_FILESIZE_EXCEEDED)
            response.error = "body larger than " + std::to_string(options_.max_body) + " bytes";
        else if (code != CURLE_OK)
            response.error = t->error[0] ? std::string(t->error) : std::string(curl_easy_strerror(code));
        else if (response.status >= 400)
            response.error = "HTTP " + std::to_string(response.status);
        // Filled in on errors too, so the caller can read what the server sent with a failure
        // status.
        response.body = std::move(t->body);
        if (response.ok() && t->decode_image) {
            decode(response);
            if (response.ok())
                remember(t->url, response);
        }
        complete(*t, std::move(response));
    }

    void decode(HttpResponse& response) const {
        std::string why;
        response.image = PictureDecoder::decode(response.body, options_.max_image_pixels, why);
        // A download that cannot be decoded becomes a failed response, and finish() then does not
        // remember it.
        if (!response.image)
            response.error = why;
    }

    // Needs a decoded image in the response. Pixels and undecoded body both count: with a limit of
    // 100, 90 held and 30 new, the oldest entries go until at most 70 are left.
    void remember(const std::string& url, const HttpResponse& response) {
        const std::size_t bytes = response.image->rgba.size() + response.body.size();
        if (bytes > options_.recent_picture_bytes)
            return;
        // The oldest go first; a handful of entries, so a walk finds them.
        while (!recent_.empty() && recent_bytes_ + bytes > options_.recent_picture_bytes)
            forget_recent(std::min_element(recent_.begin(), recent_.end(),
                                           [](const auto& a, const auto& b) { return a.second.at < b.second.at; }));
        // emplace() would leave an existing entry in place while its bytes were added again, so
        // the old one goes first.
        if (auto it = recent_.find(url); it != recent_.end())
            forget_recent(it);
        recent_.emplace(url, RecentPicture{response, Clock::now(), bytes});
        recent_bytes_ += bytes;
    }

    void forget_recent(std::unordered_map<std::string, RecentPicture>::iterator it) {
        recent_bytes_ -= it->second.bytes;
        recent_.erase(it);
    }

    // Any thread: the completion runs on the main thread unless the client is gone by then.
    void complete(Transfer& t, HttpResponse response, bool logged = true) {
        if (!response.ok() && logged)
            log(t.method + " " + loggable(t.url) + " failed: " + response.error);
        auto shared = std::make_shared<const HttpResponse>(std::move(response));
        // The first asker goes in front, so callbacks run in the order of the asks.
        t.joined.insert(t.joined.begin(), std::move(t.done));
        // The lambda holds alive_ and not this, so it can outlive the client. The flag is read
        // before each callback, because an earlier one may have destroyed the client.
        queue_.post([alive = alive_, done = std::move(t.joined), shared] {
            for (const auto& d : done)
                if (*alive && d)
                    d(*shared);
        });
    }

    MainQueue& queue_;
    // Not changed after construction, so submit() and the worker read it without the lock.
    CurlHttpOptions options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // read and cleared on the main thread only

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    bool stop_ = false;                                           // guarded by mutex_
    std::vector<std::unique_ptr<Transfer>> pending_;              // guarded by mutex_
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_; // worker thread
    std::deque<std::unique_ptr<Transfer>> waiting_;               // pictures not started yet; worker thread
    std::unordered_map<std::string, Transfer*> pictures_;         // pictures waiting or running, by address
    int pictures_running_ = 0;                                    // worker thread
    bool queue_full_logged_ = false;                              // worker thread
    std::unordered_map<std::string, RecentPicture> recent_;       // pictures decoded lately, by address; worker thread
    std::size_t recent_bytes_ = 0;                                // worker thread
    std::thread thread_;
};

CurlHttp::CurlHttp(MainQueue& queue, CurlHttpOptions options) : impl_(std::make_unique<Impl>(queue, options)) {}

CurlHttp::~CurlHttp() = default;

void CurlHttp::get(const std::string& url, bool decode_image, Done done) {
    auto t = std::make_unique<Transfer>();
    t->method = "GET";
    t->url = url;
    t->decode_image = decode_image;
    t->done = std::move(done);
    impl_->submit(std::move(t));
}

void CurlHttp::post_form(const std::string& url, const std::vector<FormField>& fields, Done done) {
    auto t = std::make_unique<Transfer>();
    t->method = "POST";
    t->url = url;
    t->is_post = true;
    // A copy, since the worker reads the fields after this call has returned.
    t->fields = fields;
    t->done = std::move(done);
    impl_->submit(std::move(t));
}

} // namespace eng
