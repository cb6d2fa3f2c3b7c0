/*
 * Reads the first sheet of an .xlsx or .xls file into a sparse set of cells addressed by row and
 * column, both counted from 1. Abre picks the reader by the file's first bytes. LeXlsx unpacks XML
 * parts from the zip package and must load the shared texts and the styles before the sheet, whose
 * cells refer to them by index; LeXls asks freexl for one cell after another. Both hand their
 * cells to Define, and damage found on the way ends the reading with an EPlanilhaError, so no
 * partly filled sheet is returned.
 */
#include "platform/files/Planilha.h"

#include "platform/files/XmlParse.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <freexl.h>
#include <minizip/unzip.h>

namespace {

QString TextoLimite(qsizetype limite)
{
    return QStringLiteral("Planilha maior que o limite de %1 MiB.").arg(limite / (1024 * 1024));
}

// Being noreturn, it can end a branch of a function that has to return a value, as in Documento.
[[noreturn]] void Danificada(const QString &motivo)
{
    throw EPlanilhaError(QStringLiteral("Planilha danificada: ") + motivo);
}

// Row 2, column 3 gives 0x0000000200000003. The casts to quint32 keep the sign bits of a negative
// column out of the row's half.
quint64 Chave(int linha, int coluna)
{
    return (quint64(quint32(linha)) << 32) | quint32(coluna);
}

// ------------------------------------------------------------------------- .xlsx

class TZip
{
public:
    // When the package does not open, the exception leaves the constructor and the destructor does
    // not run; there is no handle to close then.
    explicit TZip(const QString &arquivo) : zip_(unzOpen64(QFile::encodeName(arquivo).constData()))
    {
        if (!zip_)
            Danificada(QStringLiteral("o arquivo não é um pacote válido."));
    }
    ~TZip() { unzClose(zip_); }
    TZip(const TZip &) = delete;
    TZip &operator=(const TZip &) = delete;

    // The part inflated whole, stopping as soon as it passes the cap; empty when the package
    // has no such part and it is optional.
    QByteArray Parte(const QString &nome, qsizetype limite, bool obrigatoria)
    {
        // The package has one current part at a time, so each call locates, opens, reads and
        // closes its part before it returns.
        if (unzLocateFile(zip_, nome.toUtf8().constData(), 0) != UNZ_OK) {
            if (obrigatoria)
                Danificada(QStringLiteral("falta a parte ") + nome + QStringLiteral("."));
            return {};
        }
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            Danificada(QStringLiteral("a parte ") + nome + QStringLiteral(" não pode ser lida."));
        QByteArray saida;
        char bloco[64 * 1024];
        for (;;) {
            const int lidos = unzReadCurrentFile(zip_, bloco, sizeof bloco);
            if (lidos < 0) {
                unzCloseCurrentFile(zip_);
                Danificada(QStringLiteral("a parte ") + nome + QStringLiteral(" está corrompida."));
            }
            if (lidos == 0)
                break;
            // Tested before the block is appended, so saida never grows past the cap; a part of
            // exactly limite bytes is accepted. The cap holds for each part by itself, not for
            // their sum.
            if (saida.size() + lidos > limite) {
                unzCloseCurrentFile(zip_);
                throw EPlanilhaError(TextoLimite(limite));
            }
            saida.append(bloco, lidos);
        }
        // minizip compares the checksum when a fully read part is closed, so damage that still
        // inflates shows up only in this result.
        if (unzCloseCurrentFile(zip_) != UNZ_OK)
            Danificada(QStringLiteral("a parte ") + nome + QStringLiteral(" está corrompida."));
        return saida;
    }

private:
    unzFile zip_;
};

// libxml2 keeps the namespace prefix apart from the name, so an element matches with or without a
// prefix. A null node matches nothing.
bool Nome(const xmlNode *n, const char *nome)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST nome) == 0;
}

// The element children of a node with that local name.
QList<xmlNode *> Filhos(const xmlNode *pai, const char *nome)
{
    QList<xmlNode *> r;
    for (xmlNode *n = pai ? pai->children : nullptr; n; n = n->next)
        if (Nome(n, nome))
            r << n;
    return r;
}

// Accepts a null parent and returns null for it, which lets calls be nested: a missing outer
// element ends as an empty text in Conteudo or Atributo.
xmlNode *Filho(const xmlNode *pai, const char *nome)
{
    const QList<xmlNode *> r = Filhos(pai, nome);
    return r.isEmpty() ? nullptr : r.first();
}

// An attribute by its local name, whatever its namespace.
QString Atributo(const xmlNode *n, const char *nome)
{
    for (xmlAttr *a = n ? n->properties : nullptr; a; a = a->next)
        if (xmlStrcmp(a->name, BAD_CAST nome) == 0) {
            // The string is allocated by libxml2 and has to be released with xmlFree after the
            // copy. An empty attribute and an absent one look the same to the caller.
            xmlChar *v = xmlNodeListGetString(n->doc, a->children, 1);
            const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(v));
            xmlFree(v);
            return texto;
        }
    return {};
}

QString Conteudo(const xmlNode *n)
{
    if (!n)
        return {};
    xmlChar *v = xmlNodeGetContent(n);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(v));
    xmlFree(v);
    return texto;
}

// The text of a shared or inline string: its <t>, or the <t> of each of its runs.
QString TextoString(const xmlNode *si)
{
    if (const xmlNode *t = Filho(si, "t"))
        return Conteudo(t);
    QString texto;
    // Only children named exactly "r" count, so the phonetic runs "rPh" that may stand beside them
    // add nothing to the text.
    for (const xmlNode *r : Filhos(si, "r"))
        texto += Conteudo(Filho(r, "t"));
    return texto;
}

// Turns a parse error into an EPlanilhaError that names the part, so callers of the reader meet
// one kind of exception for a damaged package.
TXmlDocPtr Documento(const QByteArray &bytes, const QString &nome, qsizetype limite)
{
    try {
        return ParseXml(bytes, nullptr, limite);
    } catch (const EXmlError &e) {
        Danificada(QStringLiteral("a parte ") + nome + QStringLiteral(" é inválida (") +
                   e.Message() + QStringLiteral(")."));
    }
}

// A number format that shows a date or a time: the built-in ones, or a format code with day,
// year or hour letters outside its quoted texts and bracketed parts.
bool FormatoData(int id, const QString &codigo)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58))
        return true;
    if (codigo.isEmpty())
        return false;
    QString limpo = codigo;
    // Quoted texts, bracketed parts and escaped characters go first, since their letters are not
    // date fields: "[Red]0.00" is cut to "0.00" and is no date, although "Red" has a "d".
    // "dd/mm/yyyy" stays whole and is one.
    limpo.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    return limpo.contains(QRegularExpression(QStringLiteral("[dDyYhH]")));
}

// Column and row of a reference such as "AB12"; 0 when absent.
void Referencia(const QString &r, int &linha, int &coluna)
{
    int c = 0, i = 0;
    // The letters are digits of base 26 that run from 1 to 26: "AB12" gives A = 1, then 1 * 26 + 2
    // = 28, and row 12. Without letters the column is 0, and Define drops the cell.
    for (; i < r.size() && r[i].isLetter(); ++i)
        c = c * 26 + (r[i].toUpper().unicode() - 'A' + 1);
    coluna = c;
    linha = r.mid(i).toInt();
}

// The serial counts days, its fraction being the time: with the 1899 base, 45292.5 is 01/01/2024
// 12:00. Rounding to whole seconds matters because fractions are inexact: 0.333333333333333 *
// 86400 falls just short of 28800, which is 08:00:00.
QDateTime DataSerial(double serial, bool base1904)
{
    const QDateTime base(base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0));
    const qint64 segundos = qRound64(serial * 86400.0);
    return base.addSecs(segundos);
}

} // namespace

// Whole numbers appear without decimals or exponent. For the others, 15 significant digits hide
// the binary remainder, so 0.1 + 0.2 reads "0.3". A date at exactly midnight is shown without its
// time.
QString TCelulaPlanilha::AsString() const
{
    switch (Tipo) {
    case tcTexto:
        return Valor;
    case tcNumero:
        return Numero == double(qint64(Numero)) && qAbs(Numero) < 1e15
                   ? QString::number(qint64(Numero))
                   : QString::number(Numero, 'g', 15);
    case tcData:
        return DataHora.time() == QTime(0, 0)
                   ? DataHora.date().toString(QStringLiteral("dd/MM/yyyy"))
                   : DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case tcVazia:
        break;
    }
    return {};
}

void TPlanilha::Define(int linha, int coluna, const TCelulaPlanilha &celula)
{
    // Empty cells are not stored, so they do not extend the sheet either: linhas_ is the highest
    // row that holds something. With cells in rows 1 and 9 it is 9.
    if (linha <= 0 || coluna <= 0 || celula.Tipo == TCelulaPlanilha::tcVazia)
        return;
    celulas_.insert(Chave(linha, coluna), celula);
    linhas_ = qMax(linhas_, linha);
}

// A position that was never stored gives a default-constructed cell, so callers need no range
// check.
TCelulaPlanilha TPlanilha::Celula(int linha, int coluna) const
{
    return celulas_.value(Chave(linha, coluna));
}

TPlanilha TPlanilha::Abre(const QString &arquivo, qsizetype limite)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EPlanilhaError(QStringLiteral("Não foi possível abrir a planilha: ") + arquivo);
    // This bounds the file as it is on disk. An .xlsx is compressed, so LeXlsx gets the same limit
    // again for its inflated parts.
    if (f.size() > limite)
        throw EPlanilhaError(TextoLimite(limite));
    const QByteArray inicio = f.read(8);
    f.close();
    // The content decides, not the file name: a zip signature leads to the .xlsx reader, a
    // compound file signature to the .xls one. A file shorter than the signature matches neither
    // and is refused.
    if (inicio.startsWith("PK\x03\x04"))
        return LeXlsx(arquivo, limite);
    if (inicio.startsWith("\xD0\xCF\x11\xE0"))
        return LeXls(arquivo, limite);
    throw EPlanilhaError(QStringLiteral("Formato de planilha não reconhecido: ") +
                         QFileInfo(arquivo).fileName());
}

TPlanilha TPlanilha::LeXlsx(const QString &arquivo, qsizetype limite)
{
    TZip zip(arquivo);
    // The first sheet of the workbook, through its relationship.
    const TXmlDocPtr livro = Documento(zip.Parte(QStringLiteral("xl/workbook.xml"), limite, true),
                                       QStringLiteral("xl/workbook.xml"), limite);
    const xmlNode *raiz = xmlDocGetRootElement(livro.get());
    const bool base1904 = [&] {
        const QString v = Atributo(Filho(raiz, "workbookPr"), "date1904");
        return v == QLatin1String("1") || v == QLatin1String("true");
    }();
    const xmlNode *primeira = Filho(Filho(raiz, "sheets"), "sheet");
    if (!primeira)
        Danificada(QStringLiteral("a pasta de trabalho não tem planilhas."));
    // This is the attribute "r:id", found by its local name; "sheetId" is a different one. It
    // links the sheet to its entry in the relationships part.
    const QString id = Atributo(primeira, "id");
    // Used when the relationships part is absent or has no entry with this id.
    QString caminho = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray rels = zip.Parte(QStringLiteral("xl/_rels/workbook.xml.rels"), limite, false);
    if (!rels.isEmpty()) {
        const TXmlDocPtr doc =
            Documento(rels, QStringLiteral("xl/_rels/workbook.xml.rels"), limite);
        for (const xmlNode *r : Filhos(xmlDocGetRootElement(doc.get()), "Relationship"))
            if (Atributo(r, "Id") == id) {
                const QString alvo = Atributo(r, "Target");
                // Part names in the package have no leading slash, so "/xl/worksheets/sheet1.xml"
                // loses its own. A relative target such as "worksheets/sheet1.xml" counts from the
                // folder "xl".
                caminho = alvo.startsWith(u'/') ? alvo.mid(1) : QStringLiteral("xl/") + alvo;
            }
    }

    QStringList compartilhadas;
    const QByteArray sst = zip.Parte(QStringLiteral("xl/sharedStrings.xml"), limite, false);
    if (!sst.isEmpty()) {
        const TXmlDocPtr doc = Documento(sst, QStringLiteral("xl/sharedStrings.xml"), limite);
        // Cells refer to these texts by position, so an entry without text must still take its
        // place in the list.
        for (const xmlNode *si : Filhos(xmlDocGetRootElement(doc.get()), "si"))
            compartilhadas << TextoString(si);
    }

    // The cell styles that show dates.
    QList<bool> estiloData;
    const QByteArray estilos = zip.Parte(QStringLiteral("xl/styles.xml"), limite, false);
    if (!estilos.isEmpty()) {
        const TXmlDocPtr doc = Documento(estilos, QStringLiteral("xl/styles.xml"), limite);
        const xmlNode *folha = xmlDocGetRootElement(doc.get());
        QHash<int, QString> formatos;
        for (const xmlNode *n : Filhos(Filho(folha, "numFmts"), "numFmt"))
            formatos.insert(Atributo(n, "numFmtId").toInt(), Atributo(n, "formatCode"));
        for (const xmlNode *xf : Filhos(Filho(folha, "cellXfs"), "xf")) {
            const int fmt = Atributo(xf, "numFmtId").toInt();
            // The position in this list is the style number that a cell carries in its "s"
            // attribute. A format id without a code of its own is judged by the id alone.
            estiloData << FormatoData(fmt, formatos.value(fmt));
        }
    }

    const TXmlDocPtr folha = Documento(zip.Parte(caminho, limite, true), caminho, limite);
    TPlanilha p;
    int linhaAtual = 0;
    for (const xmlNode *row :
         Filhos(Filho(xmlDocGetRootElement(folha.get()), "sheetData"), "row")) {
        const QString r = Atributo(row, "r");
        // A row without a number follows the previous one: after row 5 it is row 6.
        linhaAtual = r.isEmpty() ? linhaAtual + 1 : r.toInt();
        int colunaAtual = 0;
        for (const xmlNode *c : Filhos(row, "c")) {
            // A cell without a reference goes to the column after the last one: behind "C5" it is
            // column 4 of the current row. A reference, when present, decides both row and column.
            int linha = linhaAtual, coluna = colunaAtual + 1;
            const QString ref = Atributo(c, "r");
            if (!ref.isEmpty())
                Referencia(ref, linha, coluna);
            colunaAtual = coluna;
            const QString tipo = Atributo(c, "t");
            const QString v = Conteudo(Filho(c, "v"));
            TCelulaPlanilha celula;
            if (tipo == QLatin1String("s")) {
                bool ok = false;
                const int i = v.toInt(&ok);
                if (!ok || i < 0 || i >= compartilhadas.size())
                    Danificada(QStringLiteral("a célula ") + ref +
                               QStringLiteral(" aponta para um texto inexistente."));
                celula.Tipo = TCelulaPlanilha::tcTexto;
                celula.Valor = compartilhadas[i];
            } else if (tipo == QLatin1String("inlineStr")) {
                celula.Tipo = TCelulaPlanilha::tcTexto;
                celula.Valor = TextoString(Filho(c, "is"));
            } else if (tipo == QLatin1String("str") || tipo == QLatin1String("e")) {
                // Covers text results of formulas and error values such as "#N/A", which are kept
                // as text.
                celula.Tipo = TCelulaPlanilha::tcTexto;
                celula.Valor = v;
            } else if (!v.isEmpty()) {
                bool ok = false;
                celula.Numero = v.toDouble(&ok);
                if (!ok)
                    Danificada(QStringLiteral("a célula ") + ref +
                               QStringLiteral(" não tem um número válido."));
                celula.Valor = v;
                // A cell without the attribute gets style 0, the first in the list. Booleans also
                // come through this branch and stay numbers, 0 or 1, even under a date style.
                const int estilo = Atributo(c, "s").toInt();
                if (tipo != QLatin1String("b") && estilo >= 0 && estilo < estiloData.size() &&
                    estiloData[estilo]) {
                    celula.Tipo = TCelulaPlanilha::tcData;
                    celula.DataHora = DataSerial(celula.Numero, base1904);
                } else {
                    celula.Tipo = TCelulaPlanilha::tcNumero;
                }
            }
            p.Define(linha, coluna, celula);
        }
    }
    return p;
}

TPlanilha TPlanilha::LeXls(const QString &arquivo, qsizetype)
{
    const void *xls = nullptr;
    // A handle may have been set although the call failed, so it is closed before the error is
    // raised.
    if (freexl_open(QFile::encodeName(arquivo).constData(), &xls) != FREEXL_OK || !xls) {
        if (xls)
            freexl_close(xls);
        Danificada(QStringLiteral("o arquivo .xls não pode ser lido."));
    }
    // Closes the workbook on each way out from here on, including the exceptions thrown inside the
    // loops.
    struct TFecha
    {
        const void *h;
        ~TFecha() { freexl_close(h); }
    } fecha{xls};
    unsigned int linhas = 0;
    unsigned short colunas = 0;
    if (freexl_select_active_worksheet(xls, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls, &linhas, &colunas) != FREEXL_OK)
        Danificada(QStringLiteral("a primeira planilha não pode ser lida."));
    TPlanilha p;
    for (unsigned int l = 0; l < linhas; ++l)
        for (unsigned short c = 0; c < colunas; ++c) {
            // freexl counts rows and columns from 0, Define from 1. Its texts belong to the open
            // workbook, and fromUtf8 copies them before fecha closes it.
            FreeXL_CellValue v;
            if (freexl_get_cell_value(xls, l, c, &v) != FREEXL_OK)
                Danificada(QStringLiteral("uma célula não pode ser lida."));
            TCelulaPlanilha celula;
            switch (v.type) {
            case FREEXL_CELL_INT:
                celula.Tipo = TCelulaPlanilha::tcNumero;
                celula.Numero = v.value.int_value;
                celula.Valor = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                celula.Tipo = TCelulaPlanilha::tcNumero;
                celula.Numero = v.value.double_value;
                celula.Valor = QString::number(v.value.double_value, 'g', 15);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                celula.Tipo = TCelulaPlanilha::tcTexto;
                celula.Valor = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                // freexl delivers dates as text, so Valor holds "2024-01-31" here, where LeXlsx
                // leaves the serial "45322". DataHora has the same meaning in both.
                const QString texto = QString::fromUtf8(v.value.text_value);
                celula.Tipo = TCelulaPlanilha::tcData;
                celula.DataHora =
                    v.type == FREEXL_CELL_DATE
                        ? QDateTime(QDate::fromString(texto, Qt::ISODate), QTime(0, 0))
                        : QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                celula.Valor = texto;
                break;
            }
            // A time alone has no date to build a DataHora from, so it stays text.
            case FREEXL_CELL_TIME:
                celula.Tipo = TCelulaPlanilha::tcTexto;
                celula.Valor = QString::fromUtf8(v.value.text_value);
                break;
            default:
                break;
            }
            p.Define(int(l) + 1, int(c) + 1, celula);
        }
    return p;
}
