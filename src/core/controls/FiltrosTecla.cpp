/*
 * Decides, one typed character at a time, whether an edit takes it and in which form. The filters
 * keep no state between keys, so the decimal one has the current text passed in. The upper-case
 * filter chains three helpers: accents are removed, the result is checked against the permitted
 * set, and only then is it capitalised. EnterComoTab runs that filter before it looks at Enter.
 */
#include "core/controls/FiltrosTecla.h"

#include "core/forms/FormMens.h"
#include "platform/ui/Form.h"

namespace {

constexpr char16_t kBackspace = 8;
constexpr char16_t kTab = 9;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kEnter = 13;
constexpr char16_t kCtrlC = 3;
constexpr char16_t kCtrlV = 22;
constexpr char16_t kCtrlZ = 26;

bool Digito(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool LetraAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

char16_t Maiuscula(char16_t c)
{
    // ASCII small letters lie 32 above their capitals: 'a' (97) becomes 'A' (65).
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// The plain capital of an accented letter of the Latin-1 page; the character itself otherwise.
char16_t SemAcento(char16_t c)
{
    switch (c) {
    case u'À':
    case u'Á':
    case u'Â':
    case u'Ã':
    case u'à':
    case u'á':
    case u'â':
    case u'ã':
        return u'A';
    case u'Ç':
    case u'ç':
        return u'C';
    case u'È':
    case u'É':
    case u'Ê':
    case u'è':
    case u'é':
    case u'ê':
        return u'E';
    case u'Ì':
    case u'Í':
    case u'Î':
    case u'ì':
    case u'í':
    case u'î':
        return u'I';
    case u'Ò':
    case u'Ó':
    case u'Ô':
    case u'Õ':
    case u'ò':
    case u'ó':
    case u'ô':
    case u'õ':
        return u'O';
    case u'Ù':
    case u'Ú':
    case u'Û':
    case u'Ü':
    case u'ù':
    case u'ú':
    case u'û':
    case u'ü':
        return u'U';
    default:
        return c;
    }
}

bool PermitidoMaiuscula(char16_t c)
{
    // Control characters and §, ª and º need their own cases because they lie outside the range
    // tested in the default branch; the apostrophe, "^" and "`" lie inside it and must be refused
    // first.
    switch (c) {
    case kCtrlC:
    case kBackspace:
    case kTab:
    case kLineFeed:
    case kEnter:
    case kCtrlV:
    case kCtrlZ:
    case u'§':
    case u'ª':
    case u'º':
        return true;
    case u'\'':
    case u'^':
    case u'`':
        return false;
    default:
        return c >= u' ' && c <= u'}';
    }
}

} // namespace

void FiltraTeclaNumerica(QChar &key)
{
    const char16_t c = key.unicode();
    if (!(c == kBackspace || c == kEnter || c == u',' || Digito(c)))
        key = QChar();
}

void FiltraTeclaDecimal(QChar &key, const QString &textoAtual, bool negativo, bool variasVirgulas)
{
    const char16_t c = key.unicode();
    if (c == u',' || c == u'.') {
        // The comma is stored before the test, so a typed "." also counts as a second separator:
        // with "1,5" in the edit it is dropped unless variasVirgulas is true.
        key = QLatin1Char(',');
        if (!variasVirgulas && textoAtual.contains(QLatin1Char(',')))
            key = QChar();
        return;
    }
    if (!(c == kBackspace || c == kEnter || Digito(c) || (negativo && c == u'-')))
        key = QChar();
}

bool RecusaSinalNegativo(QChar &key)
{
    if (key != u'-')
        return false;
    key = QChar();
    MostraMensagem(QStringLiteral("Não é permitido informar valor negativo."), MENS_ADVERTENCIA);
    return true;
}

void FiltraTeclaLetras(QChar &key)
{
    const char16_t c = key.unicode();
    if (!(c == kBackspace || c == kEnter || LetraAscii(c)))
        key = QChar();
}

void FiltraTeclaSimNao(QChar &key, bool maiuscula)
{
    const char16_t c = key.unicode();
    // Small s and n are accepted even when maiuscula is false, and then stay small.
    if (!(c == kBackspace || c == kEnter || c == u'S' || c == u'N' || c == u's' || c == u'n')) {
        key = QChar();
        return;
    }
    if (maiuscula)
        key = QChar(Maiuscula(c));
}

void FiltraTeclaCodigoAlfanumerico(QChar &key)
{
    const char16_t c = key.unicode();
    if (!(c == kBackspace || c == kEnter || c == u'-' || c == u'.' || c == u'/' || Digito(c) ||
          LetraAscii(c))) {
        key = QChar();
        return;
    }
    // Maiuscula changes nothing but a–z, so digits, punctuation, Backspace and Enter pass through
    // it intact.
    key = QChar(Maiuscula(c));
}

void FiltraTeclaFormula(QChar &key)
{
    const char16_t c = key.unicode();
    switch (c) {
    case kBackspace:
    case kTab:
    case kEnter:
    case kCtrlC:
    case kCtrlV:
    case kCtrlZ:
    case u' ':
    case u'-':
    case u';':
    case u'?':
        return;
    default:
        if (!Digito(c))
            key = QChar();
    }
}

void FiltraTeclaMaiuscula(QChar &key)
{
    // The accent must go before the check: 'ã' lies beyond "}" and would be refused, while here it
    // has already become 'A'.
    const char16_t c = SemAcento(key.unicode());
    if (!PermitidoMaiuscula(c)) {
        key = QChar();
        return;
    }
    key = QChar(Maiuscula(c));
}

void EnterComoTab(TForm *form, QChar &key)
{
    // Enter survives this filter, so the test below still sees it. Without a form the key is
    // filtered all the same.
    FiltraTeclaMaiuscula(key);
    if (key.unicode() != kEnter || !form)
        return;
    QWidget *ativo = form->ActiveControl();
    if (!ativo)
        return;
    if (ClassNameIs(ativo, "TMemo") || ClassNameIs(ativo, "TDBMemo") ||
        ClassNameIs(ativo, "TDBGrid"))
        return;
    form->SelectNext(ativo, true, true);
    // Enter is dropped only once the focus has been moved; the earlier returns leave it in key.
    key = QChar();
}
