#include "platform/web/WebFacebook.h"

#include <cstdlib>

#include <emscripten/emscripten.h>

#include "platform/JsonScan.h"
#include "platform/desktop/OAuthRedirect.h"

namespace eng {
namespace {

// clang-format off
// The answer the page came back with (the page's script took it out of the address) and what this tab kept for it,
// as JSON; both are used once. Null when the page did not come back from a dialog.
EM_JS(char*, page_facebook_return, (), {
    const query = Module.ktFacebookReturn;
    delete Module.ktFacebookReturn;
    if (!query)
        return 0;
    let kept = null;
    try {
        kept = JSON.parse(sessionStorage.getItem("kt-facebook") || "null");
        sessionStorage.removeItem("kt-facebook");
    } catch (e) {
    }
    return allocateUTF8(JSON.stringify({query: query, kept: kept}));
});

// Leaves for the dialog with a fresh state and PKCE verifier; 0 when this page cannot make them (WebCrypto's
// digest is only there on https or a loopback address).
EM_JS(int, page_facebook_dialog, (const char* base, const char* client_id, const char* scope), {
    if (!window.crypto || !crypto.subtle || !crypto.getRandomValues)
        return 0;
    function b64url(bytes) {
        let s = "";
        for (const b of new Uint8Array(bytes))
            s += String.fromCharCode(b);
        return btoa(s).replace(/[+]/g, "-").replace(/[/]/g, "_").replace(/=+$/, "");
    }
    const state = b64url(crypto.getRandomValues(new Uint8Array(16)));
    const verifier = b64url(crypto.getRandomValues(new Uint8Array(32)));
    const back = new URL(location.href);
    back.hash = "";
    const dialog = UTF8ToString(base) + "dialog/oauth";
    const id = UTF8ToString(client_id);
    const permissions = UTF8ToString(scope);
    crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier)).then(function(digest) {
        sessionStorage.setItem("kt-facebook", JSON.stringify({state: state, verifier: verifier, redirect_uri: back.href}));
        const to = new URL(dialog, location.href);
        to.search = new URLSearchParams({response_type: "code", client_id: id, redirect_uri: back.href,
                                         scope: permissions, state: state, code_challenge: b64url(digest),
                                         code_challenge_method: "S256"}).toString();
        location.assign(to.href);
    }, function(e) { console.warn("kalvo-tenri: no PKCE challenge: " + e); });
    return 1;
});
// clang-format on

std::string text_member(const Json& j, const char* name) {
    const auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

WebFacebook::WebFacebook(MainQueue& queue, Http& http, OAuthFacebookOptions options, Credentials* credentials)
    : OAuthFacebook(queue, http, std::move(options), credentials) {
    char* raw = page_facebook_return();
    if (!raw)
        return;
    const std::string text = raw;
    std::free(raw);
    const auto tree = JsonScan::tree(text);
    const Json* kept = tree && tree->is_object() && tree->contains("kept") ? &(*tree)["kept"] : nullptr;
    if (!kept || !kept->is_object()) {
        // Someone's link with a code in it, or another tab's dialog: it ends no sign-in here.
        log("the page came back with a sign-in answer this tab did not ask for; ignored");
        return;
    }
    returned_ = Returned{text_member(*tree, "query"), text_member(*kept, "state"), text_member(*kept, "verifier"),
                         text_member(*kept, "redirect_uri")};
    log("the page came back from the log-in dialog");
}

void WebFacebook::log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                               std::function<void(const FacebookResult*)> done) {
    if (returned_) {
        // The answer to the log-in that left the page: judged by the state this tab kept for it.
        const Returned r = std::move(*returned_);
        returned_.reset();
        answered(OAuthRedirect::parse_query(r.query), r.state, r.redirect_uri, r.verifier, std::move(done));
        return;
    }
    std::string scope;
    for (const auto& p : permissions)
        scope += (scope.empty() ? "" : ",") + p;
    if (!page_facebook_dialog(options_.dialog_base.c_str(), options_.client_id.c_str(), scope.c_str())) {
        FacebookResult failed;
        failed.error = "this page cannot sign in: the browser's WebCrypto needs an https or loopback address";
        log(failed.error);
        done(&failed);
        return;
    }
    log("leaving the page for the log-in dialog");
}

} // namespace eng
