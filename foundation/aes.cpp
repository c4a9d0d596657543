/*
 * Implements the Rijndael block cipher for keys and blocks of 16, 24 or 32 bytes, and on top of it
 * two functions that turn text into uppercase hex and back. makeKey has to succeed first: it fills
 * the round keys and the chain block. encrypt and decrypt then walk a buffer block by block
 * through cipher or invCipher, and in CBC and CFB mode mChain carries over from block to block and
 * from call to call. The text functions build a new AES object per call, use CBC with padding, and
 * answer any failure with a null string.
 */
#include "foundation/aes.h"

#include "foundation/serverconfig.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using Byte = std::uint8_t;

// Multiplies by x in GF(2^8). When the top bit falls out, 0x1b folds it back in: 0x57 gives 0xae,
// while 0x80 shifts to 0x100, loses bit 8 in the cast and gives 0x1b.
constexpr Byte xtime(Byte b)
{
    return Byte((b << 1) ^ ((b & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add multiplication with XOR as the addition: each set bit of b adds the matching
// doubling of a. For 0x57 times 0x13 the bits 0, 1 and 4 pick 0x57, 0xae and 0x07, which XOR to
// 0xfe.
constexpr Byte gmul(Byte a, Byte b)
{
    Byte p = 0;
    while (b) {
        if (b & 1)
            p ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return p;
}

// The S-box is derived rather than typed in: the multiplicative inverse in GF(2^8) (a^254)
// followed by the affine map, which gives exactly the standard table.
struct SBoxes
{
    std::array<Byte, 256> forward{};
    std::array<Byte, 256> inverse{};

    constexpr SBoxes()
    {
        for (int i = 0; i < 256; ++i) {
            // Zero has no inverse and stands for itself, so its table entry becomes the bare
            // constant 0x63.
            Byte inv = 0;
            if (i != 0) {
                Byte x = Byte(i);
                Byte result = 1;
                // Square and multiply: x runs through i, i^2, i^4 and so on, and the set bits of
                // 254 choose the factors. Since i^255 is 1 for every nonzero i, i^254 is the
                // inverse.
                for (int e = 254; e; e >>= 1) {
                    if (e & 1)
                        result = gmul(result, x);
                    x = gmul(x, x);
                }
                inv = result;
            }
            Byte s = inv;
            // XORs in the inverse rotated left by 1 to 4 bits. For i = 1 the inverse is 1, the
            // rotations add 2, 4, 8 and 0x10 to give 0x1f, and 0x63 turns that into 0x7c.
            for (int r = 1; r <= 4; ++r)
                s ^= Byte((inv << r) | (inv >> (8 - r)));
            s ^= 0x63;
            forward[i] = s;
            // The forward table is a permutation, so this fills every inverse entry exactly once.
            inverse[s] = Byte(i);
        }
    }
};

constexpr SBoxes kBoxes;
static_assert(kBoxes.forward[0x00] == 0x63 && kBoxes.forward[0x53] == 0xed, "S-box");
static_assert(kBoxes.inverse[0x63] == 0x00, "inverse S-box");

bool validLength(int length)
{
    return length == 16 || length == 24 || length == 32;
}

void xorInto(Byte *dst, const Byte *src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] ^= src[i];
}

} // namespace

AES::AES() = default;

AES::~AES()
{
    // Key material should not outlive the object in freed memory.
    std::memset(mEncKeys, 0, sizeof mEncKeys);
    std::memset(mDecKeys, 0, sizeof mDecKeys);
}

// key must hold keyLength bytes and chain, unless null, blockLength bytes; neither pointer carries
// a length to check. A null chain starts from zeros.
bool AES::makeKey(const char *key, const char *chain, int keyLength, int blockLength)
{
    // Cleared first, so after a rejected key the object refuses to work instead of going on with
    // the previous one.
    mKeyInit = false;
    if (!key || !validLength(keyLength) || !validLength(blockLength)) {
        qWarning() << "AES: key rejected, key length" << keyLength << "block length" << blockLength;
        return false;
    }
    mKeyLength = keyLength;
    mBlockLength = blockLength;
    const int nk = keyLength / 4;
    const int nb = blockLength / 4;
    // The longer of key and block decides: 16 and 16 bytes give 10 rounds and 44 words, a 32-byte
    // key with 16-byte blocks gives 14 rounds and 60 words.
    mRounds = std::max(nk, nb) + 6;

    // Key expansion over 4-byte words, as in the AES standard but for nb words per round.
    const int words = nb * (mRounds + 1);
    // Sized for the largest block and round count; smaller settings fill only the first rows.
    Byte w[(MaxRounds + 1) * MaxBlockLength / 4][4];
    std::memcpy(w, key, std::size_t(keyLength));
    Byte rcon = 1;
    for (int i = nk; i < words; ++i) {
        Byte t[4] = {w[i - 1][0], w[i - 1][1], w[i - 1][2], w[i - 1][3]};
        if (i % nk == 0) {
            // t[0] is overwritten before t[3] needs its old value.
            const Byte first = t[0];
            t[0] = Byte(kBoxes.forward[t[1]] ^ rcon);
            t[1] = kBoxes.forward[t[2]];
            t[2] = kBoxes.forward[t[3]];
            t[3] = kBoxes.forward[first];
            rcon = xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            // Reached only with 32-byte keys, where nk is 8: words 12, 20, 28 and so on get this
            // extra substitution.
            for (Byte &b : t)
                b = kBoxes.forward[b];
        }
        for (int j = 0; j < 4; ++j)
            w[i][j] = Byte(w[i - nk][j] ^ t[j]);
    }
    for (int r = 0; r <= mRounds; ++r) {
        // Decryption takes the same round keys in reverse order, untransformed; invCipher depends
        // on that.
        std::memcpy(mEncKeys[r], w[r * nb], std::size_t(blockLength));
        std::memcpy(mDecKeys[mRounds - r], w[r * nb], std::size_t(blockLength));
    }
    std::memset(w, 0, sizeof w);

    if (chain)
        std::memcpy(mChain0, chain, std::size_t(blockLength));
    else
        std::memset(mChain0, 0, sizeof mChain0);
    // mChain is the running copy that encrypt and decrypt change; a new makeKey starts it over.
    std::memcpy(mChain, mChain0, sizeof mChain);
    mKeyInit = true;
    return true;
}

void AES::shiftRows(Byte *state, bool inverse) const
{
    // Row r moves left by its offset; the 32-byte block shifts rows 2 and 3 by 3 and 4.
    const int nb = mBlockLength / 4;
    // The state is stored column by column, so row r of column c is byte r + 4 * c. With 16-byte
    // blocks, row 1 of column 0 takes byte 5; the inverse puts it back there.
    const int offsets[4] = {0, 1, nb == 8 ? 3 : 2, nb == 8 ? 4 : 3};
    Byte copy[MaxBlockLength];
    std::memcpy(copy, state, std::size_t(mBlockLength));
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < nb; ++c) {
            const int from = (c + offsets[r]) % nb;
            if (inverse)
                state[r + 4 * from] = copy[r + 4 * c];
            else
                state[r + 4 * c] = copy[r + 4 * from];
        }
    }
}

void AES::cipher(const Byte *in, Byte *out) const
{
    Byte s[MaxBlockLength];
    // Working on a copy lets in and out be the same buffer.
    std::memcpy(s, in, std::size_t(mBlockLength));
    xorInto(s, mEncKeys[0], mBlockLength);
    for (int round = 1; round <= mRounds; ++round) {
        for (int i = 0; i < mBlockLength; ++i)
            s[i] = kBoxes.forward[s[i]];
        shiftRows(s, false);
        // The last round leaves out the column mixing, and invCipher leaves out its counterpart at
        // the same end.
        if (round != mRounds) {
            for (int c = 0; c < mBlockLength; c += 4) {
                const Byte a0 = s[c], a1 = s[c + 1], a2 = s[c + 2], a3 = s[c + 3];
                s[c] = Byte(xtime(a0) ^ gmul(a1, 3) ^ a2 ^ a3);
                s[c + 1] = Byte(a0 ^ xtime(a1) ^ gmul(a2, 3) ^ a3);
                s[c + 2] = Byte(a0 ^ a1 ^ xtime(a2) ^ gmul(a3, 3));
                s[c + 3] = Byte(gmul(a0, 3) ^ a1 ^ a2 ^ xtime(a3));
            }
        }
        xorInto(s, mEncKeys[round], mBlockLength);
    }
    std::memcpy(out, s, std::size_t(mBlockLength));
}

void AES::invCipher(const Byte *in, Byte *out) const
{
    Byte s[MaxBlockLength];
    std::memcpy(s, in, std::size_t(mBlockLength));
    // Undoes cipher from its last step back: mDecKeys[0] is the key that cipher added last.
    xorInto(s, mDecKeys[0], mBlockLength);
    for (int round = 1; round <= mRounds; ++round) {
        shiftRows(s, true);
        for (int i = 0; i < mBlockLength; ++i)
            s[i] = kBoxes.inverse[s[i]];
        // The key goes in before the inverse mixing because mDecKeys holds plain round keys;
        // swapping the two steps would need keys that were mixed as well.
        xorInto(s, mDecKeys[round], mBlockLength);
        if (round != mRounds) {
            for (int c = 0; c < mBlockLength; c += 4) {
                const Byte a0 = s[c], a1 = s[c + 1], a2 = s[c + 2], a3 = s[c + 3];
                s[c] = Byte(gmul(a0, 14) ^ gmul(a1, 11) ^ gmul(a2, 13) ^ gmul(a3, 9));
                s[c + 1] = Byte(gmul(a0, 9) ^ gmul(a1, 14) ^ gmul(a2, 11) ^ gmul(a3, 13));
                s[c + 2] = Byte(gmul(a0, 13) ^ gmul(a1, 9) ^ gmul(a2, 14) ^ gmul(a3, 11));
                s[c + 3] = Byte(gmul(a0, 11) ^ gmul(a1, 13) ^ gmul(a2, 9) ^ gmul(a3, 14));
            }
        }
    }
    std::memcpy(out, s, std::size_t(mBlockLength));
}

bool AES::encryptBlock(const char *in, char *result)
{
    if (!mKeyInit || !in || !result)
        return false;
    // Handles exactly one block of mBlockLength bytes and leaves mChain alone.
    cipher(reinterpret_cast<const Byte *>(in), reinterpret_cast<Byte *>(result));
    return true;
}

bool AES::decryptBlock(const char *in, char *result)
{
    if (!mKeyInit || !in || !result)
        return false;
    invCipher(reinterpret_cast<const Byte *>(in), reinterpret_cast<Byte *>(result));
    return true;
}

bool AES::checkBuffer(std::size_t n, int mode) const
{
    if (!mKeyInit) {
        qWarning() << "AES: no key set";
        return false;
    }
    // Nothing is padded at this level: with 16-byte blocks, 32 bytes pass while 0 and 20 are
    // refused. The caller brings whole blocks.
    if (n == 0 || n % std::size_t(mBlockLength) != 0) {
        qWarning() << "AES: buffer of" << n << "bytes is not whole blocks of" << mBlockLength;
        return false;
    }
    if (mode != ECB && mode != CBC && mode != CFB) {
        qWarning() << "AES: unknown mode" << mode;
        return false;
    }
    return true;
}

// Works in place too, since each case reads its input block before writing the output. The chain
// is left at the last ciphertext block, so a following call continues the same stream.
bool AES::encrypt(const char *in, char *result, std::size_t n, int mode)
{
    if (!in || !result || !checkBuffer(n, mode))
        return false;
    const auto *src = reinterpret_cast<const Byte *>(in);
    auto *dst = reinterpret_cast<Byte *>(result);
    const int bl = mBlockLength;
    Byte block[MaxBlockLength];
    for (std::size_t off = 0; off < n; off += std::size_t(bl)) {
        switch (mode) {
        case ECB:
            cipher(src + off, dst + off);
            break;
        case CBC:
            std::memcpy(block, src + off, std::size_t(bl));
            // Mixing in the previous ciphertext block makes equal plaintext blocks come out
            // different.
            xorInto(block, mChain, bl);
            cipher(block, dst + off);
            std::memcpy(mChain, dst + off, std::size_t(bl));
            break;
        case CFB:
            // Here the cipher only makes a key stream from the chain; the data is XORed onto it,
            // and the result is the next chain value.
            cipher(mChain, block);
            xorInto(block, src + off, bl);
            std::memcpy(dst + off, block, std::size_t(bl));
            std::memcpy(mChain, block, std::size_t(bl));
            break;
        }
    }
    return true;
}

bool AES::decrypt(const char *in, char *result, std::size_t n, int mode)
{
    if (!in || !result || !checkBuffer(n, mode))
        return false;
    const auto *src = reinterpret_cast<const Byte *>(in);
    auto *dst = reinterpret_cast<Byte *>(result);
    const int bl = mBlockLength;
    Byte cipherBlock[MaxBlockLength];
    Byte block[MaxBlockLength];
    for (std::size_t off = 0; off < n; off += std::size_t(bl)) {
        // Keep the ciphertext block: with in == result it is overwritten below.
        std::memcpy(cipherBlock, src + off, std::size_t(bl));
        switch (mode) {
        case ECB:
            invCipher(cipherBlock, dst + off);
            break;
        case CBC:
            invCipher(cipherBlock, block);
            xorInto(block, mChain, bl);
            std::memcpy(dst + off, block, std::size_t(bl));
            // The chain takes the ciphertext, not the decrypted text, just as encrypt left it.
            std::memcpy(mChain, cipherBlock, std::size_t(bl));
            break;
        case CFB:
            // The forward cipher is right for decrypting as well: the same key stream XORed a
            // second time cancels out.
            cipher(mChain, block);
            xorInto(block, cipherBlock, bl);
            std::memcpy(dst + off, block, std::size_t(bl));
            std::memcpy(mChain, cipherBlock, std::size_t(bl));
            break;
        }
    }
    return true;
}

namespace {

// The credential cipher's settings. The defaults are the values the school platform ships with; a
// school that changed them on its server sets the same in server.ini.
constexpr int kCipherBytes = 16;

// The exact length matters because makeKey reads 16 bytes from a bare pointer; the fallback has to
// be that long too. Limiting the value to ASCII keeps one byte per character.
QByteArray cipherSetting(const ServerConfig::Key &setting)
{
    const QString value = ServerConfig::value(setting);
    const bool ascii = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (value.size() == kCipherBytes && ascii)
        return value.toLatin1();
    // The value itself stays out of the log: it is a secret.
    qWarning().noquote() << QStringLiteral("server.ini %1 is not %2 ASCII characters; the default is used")
                                .arg(QLatin1String(setting.name))
                                .arg(kCipherBytes);
    return QByteArray(setting.fallback);
}

// Every call reads server.ini afresh and starts from the IV.
bool makeCipher(AES &aes)
{
    // Both arrays are named so that their data lives until makeKey has copied it.
    const QByteArray key = cipherSetting(ServerConfig::kCipherKey);
    const QByteArray iv = cipherSetting(ServerConfig::kCipherIv);
    return aes.makeKey(key.constData(), iv.constData(), kCipherBytes, kCipherBytes);
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString aesEncrypt(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Padding counts bytes, not characters, so it comes after the conversion to UTF-8.
    QByteArray data = text.toUtf8();
    const int pad = kCipherBytes - data.size() % kCipherBytes; // 1..16, never 0
    // Each padding byte holds the padding's length: "hello" gets 11 bytes of 0x0b, and a text of
    // exactly 16 bytes gets a whole extra block of 0x10, so the end can always be found again.
    data.append(QByteArray(pad, char(pad)));
    AES aes;
    // Encrypts in place; the padding has already made the size a multiple of 16.
    if (!makeCipher(aes) || !aes.encrypt(data.constData(), data.data(), std::size_t(data.size()), AES::CBC))
        return QString();
    return QString::fromLatin1(data.toHex().toUpper());
}

QString aesDecrypt(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QByteArray data;
    data.reserve(text.size() / 2);
    int high = -1;
    for (const QChar c : text) {
        // Characters that are not hex digits are skipped, even between the two halves of a byte:
        // "4 1" still gives 0x41. Both letter cases are accepted.
        const int v = hexValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            data.append(char(high << 4 | v));
            high = -1;
        }
    }
    // A lone digit left over is half a byte: the text was cut or mangled.
    if (high >= 0 || data.isEmpty() || data.size() % kCipherBytes != 0)
        return QString();

    AES aes;
    if (!makeCipher(aes) || !aes.decrypt(data.constData(), data.data(), std::size_t(data.size()), AES::CBC))
        return QString();

    const int m = data.size();
    // Read as signed, so a last byte of 0x80 or above turns negative and counts as text, not as
    // padding.
    const int p = static_cast<signed char>(data.at(m - 1));
    // Padding cannot be longer than the data: 16 bytes ending in 'A' (65) give a null string.
    if (p > m)
        return QString();
    if (p > 0) {
        // All p bytes must agree. For "hello" p is 11, bytes 5 to 15 are compared and cut off, and
        // 5 bytes remain; one differing byte rejects the whole text.
        for (int i = m - p; i < m; ++i) {
            if (static_cast<signed char>(data.at(i)) != p)
                return QString();
        }
        data.chop(p);
    }
    // Text filled up with zero bytes ends in 0, so nothing was cut above; cutting at the first
    // zero removes that filling. A zero byte inside the text ends it there as well.
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    return QString::fromUtf8(data);
}
