#pragma once

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>

class QIODevice;

// Text written as UTF-8 into a device in large pieces, so that a long export
// costs neither one device write per cell nor the whole text in memory.
// Once a write to the device falls short, nothing more is written: the
// device keeps the reason.
class utf8_output
{
public:
    explicit utf8_output(QIODevice &device);
    utf8_output(const utf8_output &) = delete;
    utf8_output &operator=(const utf8_output &) = delete;

    void append(QStringView text);
    // Markup and separators: ASCII, copied without encoding.
    void append(QLatin1StringView ascii) { m_buffer.append(ascii.data(), ascii.size()); }
    void append(char ascii) { m_buffer.append(ascii); }
    void end_line();

    // Writes what is still held; false when any write fell short.
    bool finish();
    bool failed() const { return m_failed; }

private:
    void write_held();

    QIODevice &m_device;
    QByteArray m_buffer;
    QStringEncoder m_encoder;
    bool m_failed = false;
};
