/*
 * Finds a language model on an HTTP server and puts prompts to it, but only while the server's
 * address is marked as local. The address is parsed from text once; `refreshAvailability` then
 * asks for the model list and stores the finding and the chosen model under the mutex, and
 * `respond` uses that name, refreshing first when there is none. Both requests go through one
 * replaceable transport, by default a blocking exchange over Qt. A failed refresh becomes an
 * availability value, while a failed `respond` throws `std::runtime_error`.
 */
#include "platform/LocalModelServer.h"

#include "model/JsonCodec.h"
#include "model/Time.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace vellicor {

namespace {

// In bytes (1,048,576). The transport gives up on a longer list, which `refreshAvailability` then
// treats like a server that did not answer.
constexpr std::size_t maxModelList = 1 << 20;

// The result is a view into the caller's text, so it lives no longer than that text does. Text
// that is all blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: `std::tolower` is undefined for negative values, which a plain `char`
    // above 127 may be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Whether a connection to `host` stays on this machine, judged from the text alone: no name
// is looked up, so a name that a resolver might send elsewhere never counts.
bool isLoopback(const std::string& host) {
    if (equalsIgnoringCase(host, "localhost")) return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
    }
    return false;
}

// "2026-11-02T10:11:12.123456789+01:00" (the servers write local offsets) as a time.
std::optional<Time> modifiedAt(std::string_view text) {
    // Date and time to the second take 19 characters, and the zone needs at least one more.
    if (text.size() < 20) return std::nullopt;
    // The search starts after the seconds, because the hyphens in the date would otherwise be
    // taken for a negative offset. It steps over any fraction on the way.
    std::size_t zone = 19;
    while (zone < text.size() && text[zone] != 'Z' && text[zone] != '+' && text[zone] != '-')
        ++zone;
    if (zone == text.size()) return std::nullopt;
    // The local clock reading is parsed as if it were UTC, and the offset is taken out afterwards.
    const auto utc = parseISO8601(std::string(text.substr(0, zone)) + "Z");
    if (!utc) return std::nullopt;
    const std::string_view offset = text.substr(zone);
    if (offset == "Z") return utc;
    if (offset.size() != 6 || offset[3] != ':') return std::nullopt;
    int hours = 0, minutes = 0;
    // Comparing the end pointers makes sure both characters of each field were used; "+1x:00"
    // stops after one and is refused.
    if (std::from_chars(offset.data() + 1, offset.data() + 3, hours).ptr != offset.data() + 3 ||
        std::from_chars(offset.data() + 4, offset.data() + 6, minutes).ptr != offset.data() + 6)
        return std::nullopt;
    const auto shift = std::chrono::hours(hours) + std::chrono::minutes(minutes);
    // A zone ahead of UTC shows a later clock, so its offset is subtracted: 10:11:12+01:00 is
    // 09:11:12 UTC.
    return offset[0] == '+' ? *utc - shift : *utc + shift;
}

// The model to ask: the one the server lists as most recently changed (the one the user
// pulled or made last), or the first listed when no time can be read.
std::optional<std::string> newestModel(const Json& models) {
    std::optional<std::string> chosen;
    std::optional<Time> chosenAt;
    for (const Json& model : models) {
        if (!model.is_object() || !model.contains("name") || !model["name"].is_string()) continue;
        const std::string name = model["name"].get<std::string>();
        if (name.empty()) continue;
        std::optional<Time> at;
        if (model.contains("modified_at") && model["modified_at"].is_string())
            at = modifiedAt(model["modified_at"].get<std::string>());
        // The first usable name is taken with or without a time. After that only a model with a
        // readable time can replace it, either because the chosen one has none or because the new
        // time is strictly later, so on equal times the earlier entry stays.
        if (!chosen || (at && (!chosenAt || *at > *chosenAt))) {
            chosen = name;
            chosenAt = at;
        }
    }
    return chosen;
}

// The server's own words for a failure, when it gave any ({"error": "..."}).
std::string serverError(const Json& json) {
    if (json.is_object() && json.contains("error") && json["error"].is_string())
        return json["error"].get<std::string>();
    return {};
}

// One piece of an answer: `message.content`, and whether it was the last.
struct AnswerPiece {
    std::string content;
    bool done = false;
};

AnswerPiece answerPiece(const Json& json) {
    // Looked at before the message, since an error object need not have one and its own words
    // would be lost behind the general complaint.
    if (const std::string error = serverError(json); !error.empty())
        throw std::runtime_error("the local model refused: " + error);
    if (!json.is_object() || !json.contains("message") || !json["message"].is_object())
        throw std::runtime_error("the local model server's answer could not be read");
    const Json& message = json["message"];
    AnswerPiece piece;
    if (message.contains("content")) {
        if (!message["content"].is_string())
            throw std::runtime_error("the local model server's answer could not be read");
        piece.content = message["content"].get<std::string>();
    }
    // Anything but a boolean true, a missing field included, means not done. A message without
    // `content` is accepted as an empty piece.
    piece.done = json.contains("done") && json["done"].is_boolean() && json["done"].get<bool>();
    return piece;
}

// The answer's text, from either form a server may send: one JSON object, or JSON lines that
// each carry a piece, the last with "done": true.
std::string answerText(std::string_view body, std::size_t maxAnswer) {
    std::string text;
    auto add = [&](const AnswerPiece& piece) {
        text += piece.content;
        if (text.size() > maxAnswer)
            throw std::runtime_error("the local model's answer is longer than allowed");
    };
    // A body of several JSON lines is not one JSON object, so it falls through to the line loop
    // below.
    if (const Json whole = parseOutsideJson(body); whole.is_object()) {
        // One piece that says more is to come is the first line of a stream cut short.
        if (whole.contains("done") && whole["done"] == false)
            throw std::runtime_error("the local model's answer was cut short");
        add(answerPiece(whole));
        return text;
    }
    bool done = false;
    while (!body.empty() && !done) {
        const std::size_t end = body.find('\n');
        const std::string_view line = trimmed(body.substr(0, end));
        // The newline goes with its line. A last line without one empties the body, which ends the
        // loop.
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        if (line.empty()) continue;
        const Json json = parseOutsideJson(line);
        if (!json.is_object())
            throw std::runtime_error("the local model server's answer could not be read");
        const AnswerPiece piece = answerPiece(json);
        add(piece);
        done = piece.done;
    }
    // Running out of lines before a "done" means the stream broke off; the partial text is dropped
    // rather than returned. Lines after the "done" one are not read.
    if (!done) throw std::runtime_error("the local model's answer was cut short");
    return text;
}

// Qt's network access on the calling thread, with an event loop of its own while it waits.
// No proxy: a proxy would carry the findings off this machine.
ModelServerReply exchangeOverQt(const ModelServerRequest& request) {
    if (request.stopped && *request.stopped) return {.error = "stopped"};
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest message(QUrl(QString::fromStdString(request.url), QUrl::StrictMode));
    // A redirect is not followed, as it could lead to another host; its 3xx status goes back to
    // the caller like any other.
    message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    message.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    message.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* sent = nullptr;
    if (request.jsonBody) {
        message.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        sent = manager.post(message, QByteArray::fromStdString(*request.jsonBody));
    } else {
        sent = manager.get(message);
    }
    // Declared after the manager, so the reply is destroyed first. The loop comes later still and
    // is the context of the connections below, so they are cut before the reply and the strings
    // they use go away.
    std::unique_ptr<QNetworkReply> reply(sent);

    std::string body;
    std::string refused;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        // The reason is set before `abort`, which can emit the reply's signals at once: `take`
        // then sees it and adds nothing, and `finished` ends the loop.
        refused = "timed out";
        reply->abort();
    });
    auto take = [&] {
        if (!refused.empty()) return;
        // Checked before the bytes are read, so `body` never grows past `maxBody`.
        if (body.size() + std::size_t(reply->bytesAvailable()) > request.maxBody) {
            refused = "the answer is larger than allowed";
            reply->abort();
            return;
        }
        body += reply->readAll().toStdString();
    };
    // Whether the request is to be given up is looked at a few times a second while it runs.
    QTimer stopping;
    stopping.setInterval(100);
    QObject::connect(&stopping, &QTimer::timeout, &loop, [&] {
        if (!request.stopped || !*request.stopped || !refused.empty()) return;
        refused = "stopped";
        reply->abort();
    });
    if (request.stopped) stopping.start();
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(int(request.timeout.count()));
    // Quitting a loop that is not running has no effect, so entering it for a reply that has
    // already finished could wait without end.
    if (!reply->isFinished()) loop.exec();
    // Picks up whatever arrived without a `readyRead` of its own being handled.
    take();

    ModelServerReply answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Our own reason comes first, because an aborted reply may already have a valid status. An
    // HTTP error such as 404 still counts as received; only a reply with no status at all is
    // reported by Qt's error text.
    if (!refused.empty()) {
        answer.error = refused;
    } else if (!status.isValid()) {
        answer.error = reply->errorString().toStdString();
    } else {
        answer.received = true;
        answer.status = status.toInt();
        answer.body = std::move(body);
    }
    return answer;
}

} // namespace

std::string ModelServerAddress::baseUrl() const {
    // A colon in the host means IPv6, which needs brackets to keep its colons apart from the
    // port's: "::1" is written "[::1]".
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<ModelServerAddress> parseModelServerAddress(std::string_view text) {
    text = trimmed(text);
    ModelServerAddress address;
    // Blank text gives the default address as its type defines it, without the steps below.
    if (text.empty()) return address;
    if (const auto scheme = text.find("://"); scheme != std::string_view::npos) {
        // `baseUrl` writes only "http", so another scheme, "https" included, is refused instead of
        // being quietly changed.
        if (!equalsIgnoringCase(text.substr(0, scheme), "http")) return std::nullopt;
        text.remove_prefix(scheme + 3);
    }
    text = text.substr(0, text.find('/'));
    std::string_view host = text;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // "[::1]:8080" gives host "::1" and port "8080"; after the bracket only a colon may
        // follow.
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
        }
    } else if (const auto colon = text.find(':');
               colon != std::string_view::npos &&
               text.find(':', colon + 1) == std::string_view::npos) {
        // Reached with exactly one colon. Two or more without brackets are a bare IPv6 address,
        // which stays whole as the host and has no port.
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (!port.empty()) {
        int value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The end check refuses trailing characters ("80x"), and the range check refuses 0 and
        // 70000. An empty port, as in "localhost:", skips all this and keeps the default.
        if (error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
            return std::nullopt;
        address.port = value;
    }
    if (!host.empty()) address.host = std::string(host);
    // The unspecified address, which servers are often told to listen on, reaches this
    // machine when connected to: the loopback address of its family says so plainly.
    if (address.host == "0.0.0.0") address.host = "127.0.0.1";
    if (address.host == "::") address.host = "::1";
    // Judged last, on the host as it will be connected to, after the replacements above.
    address.local = isLoopback(address.host);
    return address;
}

std::optional<ModelServerAddress> LocalModelServer::addressFromEnvironment() {
    const char* text = std::getenv("OLLAMA_HOST");
    return parseModelServerAddress(text ? text : "");
}

LocalModelServer::LocalModelServer(std::optional<ModelServerAddress> address, Limits limits,
                                   Transport transport)
    : address_(std::move(address)), limits_(limits),
      transport_(transport ? std::move(transport) : Transport(exchangeOverQt)) {
    // This finding is final: `refreshAvailability` returns early for such an address, and
    // `respond` throws.
    if (!address_ || !address_->local) known_ = Availability::notOnThisComputer;
}

LanguageModel::Availability LocalModelServer::availability() {
    std::lock_guard lock(mutex_);
    return known_;
}

std::string LocalModelServer::modelName() {
    std::lock_guard lock(mutex_);
    return model_;
}

void LocalModelServer::refreshAvailability() {
    if (!address_ || !address_->local) return; // never asked: see the constructor
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        // The lock is let go before the request, so `availability` and `modelName` do not wait on
        // the network. Two callers arriving together may therefore both ask, and the later to
        // finish sets the result.
        if (askedAt_ && now - *askedAt_ < limits_.remember) return;
    }
    // Stays so for a status other than 200 or a list that cannot be read. A readable list without
    // a usable model gives `notReady` instead.
    Availability found = Availability::otherwiseUnavailable;
    std::string model;
    const ModelServerReply reply = transport_({.url = address_->baseUrl() + "/api/tags",
                                               .timeout = limits_.askTimeout,
                                               .maxBody = maxModelList,
                                               .stopped = &stopped_});
    if (!reply.received) {
        found = Availability::notEnabled;
    } else if (reply.status == 200) {
        const Json list = parseOutsideJson(reply.body);
        if (list.is_object() && list.contains("models") && list["models"].is_array()) {
            const auto newest = newestModel(list["models"]);
            found = newest ? Availability::available : Availability::notReady;
            model = newest.value_or("");
        }
    }
    std::lock_guard lock(mutex_);
    known_ = found;
    model_ = std::move(model);
    // Taken after the exchange, so the time spent waiting does not count against `remember`.
    // Failures are remembered for as long as successes.
    askedAt_ = std::chrono::steady_clock::now();
}

std::string LocalModelServer::respond(const std::string& instructions, const std::string& prompt) {
    if (!address_ || !address_->local)
        throw std::runtime_error("the model server is not on this computer");
    std::string model = modelName();
    // The refresh may return without asking when the last one is recent enough, and then the name
    // stays empty and the call throws.
    if (model.empty()) {
        refreshAvailability();
        model = modelName();
    }
    if (model.empty()) throw std::runtime_error("no model on the local model server");

    const Json request = {
        {"model", model},
        {"messages", Json::array({{{"role", "system"}, {"content", instructions}},
                                  {{"role", "user"}, {"content", prompt}}})},
        {"stream", false},
    };
    // Process names and paths may hold bytes that are not UTF-8; they go as U+FFFD.
    const std::string body = request.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The answer's text is capped; its JSON around it (escapes, one line per piece when the
    // server streams anyway) may take a few times as many bytes.
    const ModelServerReply reply = transport_({.url = address_->baseUrl() + "/api/chat",
                                               .jsonBody = body,
                                               .timeout = limits_.answerTimeout,
                                               .maxBody = limits_.maxAnswer * 8 + 4096,
                                               .stopped = &stopped_});
    if (!reply.received)
        throw std::runtime_error("the local model server didn't answer: " + reply.error);
    if (reply.status != 200) {
        // An error body that is not JSON, or has no "error" text, adds nothing, and the status
        // stands alone in the message.
        const std::string words = serverError(parseOutsideJson(reply.body));
        throw std::runtime_error("the local model server answered " + std::to_string(reply.status) +
                                 (words.empty() ? "" : ": " + words));
    }
    return answerText(reply.body, limits_.maxAnswer);
}

} // namespace vellicor
