/*
 * Finds and alters pages of an SQLite file by working on its raw bytes. The whole file is read
 * into memory, the page size is taken from its header, and a page number is turned into an offset;
 * the two writing functions then put the whole array back. SQLite itself is asked just for the
 * root page of a named index or table, over a read-only connection closed before that function
 * returns. Pages count from 1.
 */
#include "page_damage.h"

#include "file_bytes.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

constexpr char index_leaf = 0x0a;
constexpr char index_interior = 0x02;
constexpr char table_leaf = 0x0d;
constexpr char table_interior = 0x05;

// The size is stored high byte first: 0x10 0x00 gives 4096. As 65536 does not fit in two bytes, it
// is stored as 1. Zero tells callers that the file is too short to have a header.
int page_size_of(const QByteArray &file)
{
    if (file.size() < 100)
        return 0;
    const int size = (static_cast<unsigned char>(file[16]) << 8) | static_cast<unsigned char>(file[17]);
    return size == 1 ? 65536 : size;
}

// Where the page's b-tree header starts: page 1 holds the file header first.
qsizetype header_at(int page, int page_size)
{
    // With pages of 4096 bytes, page 1 gives 100 and page 3 gives 8192.
    return qsizetype(page - 1) * page_size + (page == 1 ? 100 : 0);
}

quint32 big_endian(const QByteArray &bytes, qsizetype at, int length)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void collect_leaves(const QByteArray &file, int page_size, int page, QList<int> &leaves, int depth = 0)
{
    const qsizetype header = header_at(page, page_size);
    // The depth limit ends the walk when damaged pointers form a loop. The 12 bytes are the longer
    // header of an interior page, read further down.
    if (depth > 10 || page < 1 || header + 12 > file.size())
        return;
    const char type = file[header];
    if (type == index_leaf || type == table_leaf) {
        leaves << page;
        return;
    }
    if (type != index_interior && type != table_interior)
        return;
    const int cells = int(big_endian(file, header + 3, 2));
    // Cell offsets count from the start of the page, even on page 1, where the b-tree header
    // stands 100 bytes later.
    const qsizetype page_start = qsizetype(page - 1) * page_size;
    for (int cell = 0; cell < cells; ++cell) {
        const qsizetype cell_at = page_start + big_endian(file, header + 12 + 2 * cell, 2);
        collect_leaves(file, page_size, int(big_endian(file, cell_at, 4)), leaves, depth + 1);
    }
    // The last child has no cell; its number stands in the header. Visiting it last keeps the
    // leaves in key order.
    collect_leaves(file, page_size, int(big_endian(file, header + 8, 4)), leaves, depth + 1);
}

int root_page_of(const QString &path, const QString &name)
{
    int root = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("page_damage"));
        db.setDatabaseName(path);
        // Without this, opening a path that does not exist would create an empty file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?;"));
            query.addBindValue(name);
            if (query.exec() && query.next())
                root = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("page_damage"));
    return root;
}

} // namespace

int change_index_key(const QString &path, const QByteArray &key, const QByteArray &replacement)
{
    QByteArray file = file_bytes(path);
    const int page_size = page_size_of(file);
    if (page_size == 0 || key.size() != replacement.size())
        return -1;
    int changed = 0;
    // The search resumes behind the match, so a replacement that contains the key is not found
    // again.
    for (qsizetype at = file.indexOf(key); at >= 0; at = file.indexOf(key, at + key.size())) {
        // With pages of 4096 bytes, a match at 8200 lies on page 3. Matches in table leaves are
        // passed over, which keeps the row itself while its index entry changes.
        const int page = int(at / page_size) + 1;
        if (file[header_at(page, page_size)] != index_leaf)
            continue;
        file.replace(at, key.size(), replacement);
        ++changed;
    }
    return write_file_bytes(path, file) ? changed : -1;
}

QList<int> leaf_pages_of(const QString &path, const QString &name)
{
    const QByteArray file = file_bytes(path);
    const int page_size = page_size_of(file);
    const int root = root_page_of(path, name);
    QList<int> leaves;
    if (page_size > 0 && root > 0)
        collect_leaves(file, page_size, root, leaves);
    return leaves;
}

bool break_page(const QString &path, int page)
{
    QByteArray file = file_bytes(path);
    const int page_size = page_size_of(file);
    // Page 1 is refused because it holds the file header, and the page must lie wholly within the
    // file.
    if (page_size == 0 || page < 2 || qsizetype(page) * page_size > file.size())
        return false;
    const qsizetype start = qsizetype(page - 1) * page_size;
    for (int i = 0; i < page_size; ++i)
        file[start + i] = char(0xa5 ^ (i * 31));
    // A leaf page of an index that claims more cells than it can hold.
    file[start] = index_leaf;
    // Claims 0x7fff cells, or 32767. Their two-byte pointers alone take 65534 bytes, which with
    // the 8-byte leaf header exceeds even a 65536-byte page.
    file[start + 3] = char(0x7f);
    file[start + 4] = char(0xff);
    return write_file_bytes(path, file);
}
