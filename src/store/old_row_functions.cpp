#include "old_row_functions.h"

#include "store/dump_lines.h"
#include "store/title_keys.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace {

// The value as the SQL driver hands it to the dump's writer, which reads
// every old column as text from it.
QString as_driver_reads(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value))).toString();
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value)).toString();
    case SQLITE_BLOB: {
        const QByteArray bytes(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        return QVariant(bytes).toString();
    }
    case SQLITE_NULL:
        return QString();
    default: {
        const void *text = sqlite3_value_text16(value);
        const int bytes = sqlite3_value_bytes16(value);
        return QString(static_cast<const QChar *>(text), bytes / int(sizeof(QChar)));
    }
    }
}

void give_text(sqlite3_context *context, const QString &text)
{
    if (text.contains(QChar(0))) {
        sqlite3_result_error(context, "a text holds a NUL character", -1);
        return;
    }
    // SQLite copies the text before the QString goes.
    sqlite3_result_text16(context, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

// A text that comes back from its dump line as it is: no NUL, and UTF-8
// that the conversions to UTF-16 and back leave alone. Most texts are: they
// are then given back as SQLite holds them, without those conversions.
bool text_kept_as_is(sqlite3_value *value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return false;
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const QByteArrayView bytes(text, sqlite3_value_bytes(value));
    if (!text || bytes.contains('\0'))
        return false;
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return bytes.isValidUtf8();
    }
    return true;
}

void old_id(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *row_read = static_cast<const std::function<void()> *>(sqlite3_user_data(context));
    if (*row_read)
        (*row_read)();
    if (sqlite3_value_type(arguments[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(context, sqlite3_value_int64(arguments[0]));
        return;
    }
    const QVariant id = dump_lines::stored_id(as_driver_reads(arguments[0]));
    if (id.isNull())
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, id.toLongLong());
}

void old_flag(sqlite3_context *context, int, sqlite3_value **arguments)
{
    switch (sqlite3_value_type(arguments[0])) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(context, sqlite3_value_int64(arguments[0]));
        return;
    case SQLITE_NULL:
        sqlite3_result_int64(context, 0);
        return;
    default:
        break;
    }
    sqlite3_result_int64(context, dump_lines::stored_integer(as_driver_reads(arguments[0])));
}

void old_text(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (text_kept_as_is(arguments[0])) {
        sqlite3_result_value(context, arguments[0]);
        return;
    }
    give_text(context, dump_lines::stored_text(as_driver_reads(arguments[0])));
}

void sort_key(sqlite3_context *context, int, sqlite3_value **arguments)
{
    give_text(context, dump_lines::stored_text(make_sort_title(as_driver_reads(arguments[0]))));
}

// Only statements the program writes may call them. The Id's function
// counts the rows: SQLite must call it once for each, even with a constant.
constexpr int counted = SQLITE_UTF16 | SQLITE_DIRECTONLY;
constexpr int pure = counted | SQLITE_DETERMINISTIC;

struct function_entry
{
    const char *name;
    int flags;
    void (*call)(sqlite3_context *, int, sqlite3_value **);
};

const function_entry functions[] = {
    {"kinoshelf_old_id", counted, old_id},
    {"kinoshelf_old_flag", pure, old_flag},
    {"kinoshelf_old_text", pure, old_text},
    {"kinoshelf_sort_key", pure, sort_key},
};

} // namespace

old_row_functions::old_row_functions(sqlite3 *handle, std::function<void()> row_read)
    : m_handle(handle)
    , m_row_read(std::move(row_read))
{
    if (!m_handle)
        return;
    m_registered = true;
    for (const function_entry &function : functions) {
        m_registered = m_registered
            && sqlite3_create_function_v2(m_handle, function.name, 1, function.flags, &m_row_read, function.call,
                                          nullptr, nullptr, nullptr)
                == SQLITE_OK;
    }
}

old_row_functions::~old_row_functions()
{
    if (!m_handle)
        return;
    for (const function_entry &function : functions)
        sqlite3_create_function_v2(m_handle, function.name, 1, function.flags, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
}
