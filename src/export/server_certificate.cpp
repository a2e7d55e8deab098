#include "server_certificate.h"

#include <QCryptographicHash>

namespace {

// One element of DER: its whole encoding and where its content starts.
struct der_element
{
    qsizetype start = 0; // first byte of the tag
    qsizetype content = 0; // first byte of the content
    qsizetype end = 0; // one past the last byte of the content
    unsigned char tag = 0;
};

// Reads the element at `at`; false when the bytes do not hold one.
bool read_element(const QByteArray &der, qsizetype at, qsizetype limit, der_element &element)
{
    if (at + 2 > limit)
        return false;
    element.start = at;
    element.tag = static_cast<unsigned char>(der[at]);
    if ((element.tag & 0x1f) == 0x1f)
        return false; // long tags do not occur in a certificate's frame
    const auto first = static_cast<unsigned char>(der[at + 1]);
    qsizetype position = at + 2;
    qint64 length = first;
    if (first & 0x80) {
        const int count = first & 0x7f;
        if (count == 0 || count > 4 || position + count > limit)
            return false;
        length = 0;
        for (int i = 0; i < count; ++i)
            length = (length << 8) | static_cast<unsigned char>(der[position++]);
    }
    if (length > limit - position)
        return false;
    element.content = position;
    element.end = position + static_cast<qsizetype>(length);
    return true;
}

constexpr unsigned char sequence_tag = 0x30;
constexpr unsigned char explicit_version_tag = 0xa0;

// The SubjectPublicKeyInfo of a certificate: the seventh element of the
// signed part, or the sixth when the version is left out.
QByteArray public_key_info(const QByteArray &der)
{
    der_element certificate;
    der_element signed_part;
    if (!read_element(der, 0, der.size(), certificate) || certificate.tag != sequence_tag
        || !read_element(der, certificate.content, certificate.end, signed_part) || signed_part.tag != sequence_tag)
        return QByteArray();

    der_element field;
    qsizetype at = signed_part.content;
    int index = 0;
    while (at < signed_part.end && read_element(der, at, signed_part.end, field)) {
        if (index == 0 && field.tag != explicit_version_tag)
            index = 1; // no version: the serial number comes first
        if (index == 6)
            return field.tag == sequence_tag ? der.mid(field.start, field.end - field.start) : QByteArray();
        at = field.end;
        ++index;
    }
    return QByteArray();
}

QString colon_hex(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

} // namespace

server_certificate server_certificate::from_pem(const QByteArray &pem, const QString &subject)
{
    static const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    static const QByteArray end = "-----END CERTIFICATE-----";
    const qsizetype from = pem.indexOf(begin);
    const qsizetype to = from < 0 ? -1 : pem.indexOf(end, from);
    if (to < 0)
        return server_certificate();
    const QByteArray body = pem.mid(from + begin.size(), to - from - begin.size());
    const auto decoded = QByteArray::fromBase64Encoding(body.simplified().replace(' ', QByteArray()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return server_certificate();
    return from_der(*decoded, subject);
}

server_certificate server_certificate::from_der(const QByteArray &der, const QString &subject)
{
    const QByteArray key = public_key_info(der);
    if (key.isEmpty())
        return server_certificate();
    server_certificate certificate;
    certificate.key_pin = "sha256//" + QCryptographicHash::hash(key, QCryptographicHash::Sha256).toBase64();
    certificate.fingerprint = colon_hex(QCryptographicHash::hash(der, QCryptographicHash::Sha256));
    certificate.subject = subject;
    return certificate;
}
