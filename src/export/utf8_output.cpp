#include "utf8_output.h"

#include <QIODevice>

namespace {

// Large enough that writing costs little per line, small enough to stay
// far below the size of a large catalogue.
constexpr qsizetype piece_size = 64 * 1024;

} // namespace

utf8_output::utf8_output(QIODevice &device)
    : m_device(device)
    // Stateless: a text that ends in half a character gives the same
    // replacement as QString::toUtf8, instead of waiting for the rest.
    , m_encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless)
{
    m_buffer.reserve(piece_size + 1024);
}

void utf8_output::append(QStringView text)
{
    const qsizetype held = m_buffer.size();
    m_buffer.resize(held + m_encoder.requiredSpace(text.size()));
    char *const end = m_encoder.appendToBuffer(m_buffer.data() + held, text);
    m_buffer.resize(end - m_buffer.constData());
}

void utf8_output::end_line()
{
    m_buffer.append('\n');
    if (m_buffer.size() >= piece_size)
        write_held();
}

bool utf8_output::finish()
{
    write_held();
    return !m_failed;
}

void utf8_output::write_held()
{
    if (!m_failed && !m_buffer.isEmpty())
        m_failed = m_device.write(m_buffer) != m_buffer.size();
    m_buffer.resize(0); // keeps its capacity for the next piece
}
