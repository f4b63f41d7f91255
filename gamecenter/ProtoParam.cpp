/*
 * Builds request bodies from member texts kept in reusable slots. Create takes a builder from the
 * pool and sets its count to zero, AddParam writes each finished member into the next slot,
 * ToString joins the slots in use, and Recycle gives the builder back. The pools have no lock, so
 * Create and Recycle must not run on two threads at once.
 */
#include "gamecenter/ProtoParam.h"

namespace dh {
namespace {

template <class T>
std::unique_ptr<T> Take(std::queue<std::unique_ptr<T>>& pool) {
    if (pool.empty()) return std::make_unique<T>();
    auto pp = std::move(pool.front());
    pool.pop();
    return pp;
}

// Next member buffer, cleared, grown only when all are in use.
std::string& NextSlot(std::vector<std::string>& slots, size_t& count) {
    if (count == slots.size()) slots.emplace_back();
    // Clearing here, not in Create, leaves old text in slots not yet reused; a build of 5 members
    // after one of 8 still holds three old ones, which count_ keeps out of the output.
    std::string& s = slots[count++];
    s.clear();
    return s;
}

}  // namespace

std::queue<std::unique_ptr<ProtoParam>>& ProtoParam::Pool() {
    static std::queue<std::unique_ptr<ProtoParam>> pool;
    return pool;
}

std::unique_ptr<ProtoParam> ProtoParam::Create(std::string_view cmd) {
    auto pp = Take(Pool());
    pp->_cmd.assign(cmd);
    pp->count_ = 0;
    return pp;
}

void ProtoParam::Recycle(std::unique_ptr<ProtoParam> pp) {
    if (pp) Pool().push(std::move(pp));
}

void ProtoParam::AddParam(std::string_view k, std::string_view v, bool isStr) {
    std::string& m = NextSlot(_params, count_);
    m += '"';
    AppendJsonEscaped(m, k);
    m += "\":";
    if (isStr) {
        m += '"';
        AppendJsonEscaped(m, v);
        m += '"';
    } else {
        // The raw value must be valid JSON, or the whole envelope is not: 1 gives "k":1, where a
        // string gives "k":"1".
        m += v;
    }
}

void ProtoParam::AppendTo(std::string& out) const {
    out += "{\"Cmd\":\"";
    AppendJsonEscaped(out, _cmd);
    out += "\",\"Data\":{";
    for (size_t i = 0; i < count_; ++i) {
        if (i) out += ',';
        out += _params[i];
    }
    out += "}}";
}

std::string ProtoParam::ToString() const {
    std::string out;
    AppendTo(out);
    return out;
}

std::queue<std::unique_ptr<ProtoParamNew>>& ProtoParamNew::Pool() {
    static std::queue<std::unique_ptr<ProtoParamNew>> pool;
    return pool;
}

std::unique_ptr<ProtoParamNew> ProtoParamNew::Create() {
    auto pp = Take(Pool());
    pp->count_ = 0;
    return pp;
}

void ProtoParamNew::Recycle(std::unique_ptr<ProtoParamNew> pp) {
    if (pp) Pool().push(std::move(pp));
}

// Key and value go in as given, so any escaping is up to the caller.
void ProtoParamNew::AddParam(std::string_view k, std::string_view v) {
    std::string& m = NextSlot(_params, count_);
    m += k;
    m += '=';
    m += v;
}

std::string ProtoParamNew::ToString() const {
    std::string out;
    for (size_t i = 0; i < count_; ++i) {
        if (i) out += '&';
        out += _params[i];
    }
    return out;
}

}  // namespace dh
