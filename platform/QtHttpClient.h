#pragma once

// The HTTP client over Qt's network access: TLS with the system's trusted certificates, or
// with the configuration a caller hands in (a test that trusts its own certificate authority,
// for that client alone).

#include "platform/HttpClient.h"

#include <QObject>
#include <QSslConfiguration>

class QNetworkAccessManager;

namespace vellicor {

class QtHttpClient final : public QObject, public HttpClient {
    Q_OBJECT
public:
    explicit QtHttpClient(QSslConfiguration tls = QSslConfiguration::defaultConfiguration(),
                          QObject* parent = nullptr);

    void get(const HttpRequest& request, std::function<void(HttpResponse)> done) override;

private:
    QNetworkAccessManager* manager_ = nullptr; // made on the first request
    QSslConfiguration tls_;
};

} // namespace vellicor
