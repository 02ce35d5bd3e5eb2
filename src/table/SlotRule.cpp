/*
 * Both Read overloads fetch the text at a path through Inbound and hand it to Of, so one rule and
 * one error cover either JSON form.
 */
#include "table/SlotRule.h"

#include "core/Inbound.h"

int SlotRule::Of(const std::string& text, std::string_view what) {
    if (text.empty() || text.back() < '0' || text.back() > '9')
        throw InboundError("\"" + std::string(what) + "\" is not a slot: " + text);
    return text.back() - '0';
}

int SlotRule::Read(const eng::Json& root, std::string_view path) {
    return Of(Inbound::text(root, path), path);
}

int SlotRule::Read(const eng::JsonText& root, std::string_view path) {
    return Of(Inbound::text(root, path), path);
}
