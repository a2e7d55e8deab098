#pragma once

#include <QByteArray>
#include <QString>

// What the upload shows and remembers of a server's certificate: its
// SHA-256 fingerprint, for the person to compare, and the pin of its public
// key in libcurl's form ("sha256//" and the base64 of the key's SHA-256),
// which lets later connections accept that key and no other.
struct server_certificate
{
    QByteArray key_pin;
    QString fingerprint; // "AB:CD:..." over the whole certificate
    QString subject; // as the TLS library wrote it, may be empty

    bool is_valid() const { return !key_pin.isEmpty(); }

    // Reads a certificate in PEM form. An invalid result when the text holds
    // no certificate whose public key can be found.
    static server_certificate from_pem(const QByteArray &pem, const QString &subject = QString());
    // The same from the DER bytes of the certificate.
    static server_certificate from_der(const QByteArray &der, const QString &subject = QString());
};
