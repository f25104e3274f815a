#include "platform/QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace vellicor {

namespace {

// The reply's own errors that still come with a whole HTTP answer: a status the server chose
// (404, 500 ...), which the caller judges.
bool answeredByServer(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

} // namespace

QtHttpClient::QtHttpClient(QSslConfiguration tls, QObject* parent)
    : QObject(parent), tls_(std::move(tls)) {}

void QtHttpClient::get(const HttpRequest& request, std::function<void(HttpResponse)> done) {
    const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        QTimer::singleShot(0, this, [done = std::move(done)] {
            done({.received = false, .error = "not a usable address"});
        });
        return;
    }
    // Qt's network access starts its machinery (and a thread) when it is made: an app that
    // never asks for anything never pays for it.
    if (!manager_) {
        manager_ = new QNetworkAccessManager(this);
        manager_->setCache(nullptr);
    }

    QNetworkRequest message(url);
    message.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    message.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    message.setSslConfiguration(tls_);

    QNetworkReply* reply = manager_->get(message);
    struct Exchange {
        std::string body;
        std::string refused; // why the client gave up on its own; empty while it has not
    };
    auto exchange = std::make_shared<Exchange>();
    const std::size_t limit = request.maxBody;

    // The limit is for the whole exchange: a transfer timeout would count from the last byte,
    // and a server that trickles would never reach it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, exchange] {
        exchange->refused = "timed out";
        reply->abort();
    });
    deadline->start(int(request.timeout.count()));

    auto tooLarge = [reply, exchange] {
        exchange->refused = "the answer is larger than allowed";
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() > limit) tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, exchange, limit, tooLarge] {
        if (!exchange->refused.empty()) return;
        if (exchange->body.size() + std::size_t(reply->bytesAvailable()) > limit) {
            tooLarge();
            return;
        }
        exchange->body += reply->readAll().toStdString();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, exchange, limit, done] {
        reply->deleteLater();
        if (exchange->refused.empty() && reply->error() == QNetworkReply::NoError) {
            if (exchange->body.size() + std::size_t(reply->bytesAvailable()) > limit)
                exchange->refused = "the answer is larger than allowed";
            else
                exchange->body += reply->readAll().toStdString();
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        HttpResponse response;
        if (!exchange->refused.empty()) {
            response.error = exchange->refused;
        } else if (!status.isValid() || !answeredByServer(reply->error())) {
            response.error = reply->errorString().toStdString();
        } else {
            response.received = true;
            response.status = status.toInt();
            response.body = std::move(exchange->body);
        }
        done(std::move(response));
    });
}

} // namespace vellicor
