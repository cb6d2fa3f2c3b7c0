/*
 * Moves a grid's column layout between the live grid, a list of column records and an XML file.
 * Saving rebuilds the list from the grid, then writes it out; loading parses the file into the
 * list, then moves and restyles the grid columns whose field names match. The storage class knows
 * only the list and the file, while SalvaColunasGrid and CarregaColunasGrid deal with the grid.
 * The storage keeps a reference to the caller's data, which must outlive it.
 */
#include "core/grids/ColunasGrid.h"

#include "core/data/Sessao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/ui/DBGrid.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString ArquivoXML(const QString &nome)
{
    return nome + QStringLiteral(".xml");
}

// A login as a folder name: letters, digits, "_" and "-" only, lower case.
QString PastaLogin(const QString &login)
{
    QString pasta;
    // The login " Ana.Maria " is trimmed and lowered, then its dot is replaced, giving
    // "ana_maria". Dots and slashes never survive, so the result is always a single folder level.
    for (const QChar c : login.trimmed().toLower()) {
        const bool simples =
            (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        pasta += simples ? c : QChar(u'_');
    }
    // A blank login still needs a folder name, or the path would lose that level.
    return pasta.isEmpty() ? QStringLiteral("_") : pasta;
}

bool LeBooleano(const QString &texto)
{
    // Any other text, an unreadable one included, counts as false.
    return texto.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
           texto == QStringLiteral("1");
}

} // namespace

QString NomeArquivoColunasUsuario(const QString &nomeGrid)
{
    // The name stays without an extension because the storage constructor adds it; adding it here
    // too would double it.
    return QDir(ProgramFolder())
        .filePath(QStringLiteral("Grids/") + PastaLogin(Sessao.Login) + u'/' + nomeGrid);
}

void AdicionaDadosColuna(TDadosGrid &dados, int indice, int largura, bool visivel,
                         const QString &titulo, const QString &nomeCampo)
{
    TDadosColuna coluna;
    coluna.IndexColuna = indice;
    coluna.Tamanho = largura;
    coluna.Visivel = visivel;
    coluna.Descricao = titulo;
    coluna.NomeCampo = nomeCampo;
    dados.DadosColunas.append(coluna);
}

TArmazenamentoXML::TArmazenamentoXML(TDadosGrid &dados, const QString &arquivo, bool apagar)
    : dados_(dados), arquivo_(ArquivoXML(arquivo))
{
    // A missing file is no error. One that exists and can't be deleted stops the construction, so
    // Salvar is never reached.
    if (apagar && QFileInfo::exists(arquivo_) && !QFile::remove(arquivo_))
        throw Exception(QStringLiteral("Não foi possível apagar o arquivo: ") + arquivo_);
}

TArmazenamentoXML CriaArmazenamentoXML(TDadosGrid &dados, const QString &arquivo, bool apagar)
{
    return TArmazenamentoXML(dados, arquivo, apagar);
}

void TArmazenamentoXML::Salvar()
{
    // QSaveFile doesn't create folders, and a user's first save may find none. The result isn't
    // tested here because a missing folder makes the open below fail.
    QDir().mkpath(QFileInfo(arquivo_).absolutePath());
    // Writes go to a temporary file that takes the final name only in commit(); leaving by an
    // exception before that discards it.
    QSaveFile arquivo(arquivo_);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo: ") + arquivo_);
    QXmlStreamWriter xml(&arquivo);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Configuration"));
    xml.writeStartElement(QStringLiteral("DadosGrid"));
    xml.writeStartElement(QStringLiteral("DadosColunas"));
    // Carregar doesn't read this count: it takes as many columns as it finds items.
    xml.writeTextElement(QStringLiteral("Count"), QString::number(dados_.DadosColunas.size()));
    for (int i = 0; i < dados_.DadosColunas.size(); ++i) {
        const TDadosColuna &coluna = dados_.DadosColunas[i];
        // The item number is the position in the list, from 0, and is independent of IndexColuna.
        xml.writeStartElement(QStringLiteral("Item") + QString::number(i));
        xml.writeTextElement(QStringLiteral("IndexColuna"), QString::number(coluna.IndexColuna));
        xml.writeTextElement(QStringLiteral("NomeCampo"), coluna.NomeCampo);
        xml.writeTextElement(QStringLiteral("Descricao"), coluna.Descricao);
        xml.writeTextElement(QStringLiteral("Tamanho"), QString::number(coluna.Tamanho));
        xml.writeTextElement(QStringLiteral("Visivel"),
                             coluna.Visivel ? QStringLiteral("True") : QStringLiteral("False"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer's own error is tested first, so that a document with a failed write is never
    // committed.
    if (xml.hasError() || !arquivo.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo: ") + arquivo_);
}

bool TArmazenamentoXML::Carregar()
{
    QFile arquivo(arquivo_);
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly))
        return false;
    // The file is ours and small; entities are never expanded by QXmlStreamReader.
    QXmlStreamReader xml(&arquivo);
    // Columns gather in a local list and reach dados_ only after the whole document has parsed,
    // which leaves the object untouched on failure.
    QList<TDadosColuna> colunas;
    // Names of the elements open at this point, outermost first. Inside a column's value it holds
    // five: Configuration, DadosGrid, DadosColunas, Item0, NomeCampo. Size 4 therefore means an
    // item, and size 5 one of its values.
    QStringList caminho;
    TDadosColuna atual;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            caminho << xml.name().toString();
            if (caminho.size() == 4 && caminho[1] == QLatin1String("DadosGrid") &&
                caminho[2] == QLatin1String("DadosColunas") &&
                caminho[3].startsWith(QLatin1String("Item")))
                atual = TDadosColuna();
        } else if (xml.isEndElement()) {
            // The closing element is still the last name in the path here, so the test must come
            // before removeLast().
            if (caminho.size() == 4 && caminho[3].startsWith(QLatin1String("Item")))
                colunas << atual;
            caminho.removeLast();
        } else if (xml.isCharacters() && caminho.size() == 5 &&
                   caminho[3].startsWith(QLatin1String("Item"))) {
            // An empty element yields no text, so its member keeps the default set when the item
            // opened. Numbers that don't parse become 0, and unknown names are ignored.
            const QString nome = caminho[4];
            const QString texto = xml.text().toString();
            if (nome == QLatin1String("IndexColuna"))
                atual.IndexColuna = texto.toInt();
            else if (nome == QLatin1String("NomeCampo"))
                atual.NomeCampo = texto;
            else if (nome == QLatin1String("Descricao"))
                atual.Descricao = texto;
            else if (nome == QLatin1String("Tamanho"))
                atual.Tamanho = texto.toInt();
            else if (nome == QLatin1String("Visivel"))
                atual.Visivel = LeBooleano(texto);
        }
    }
    // A truncated or malformed document ends the loop too; only this test tells it from a complete
    // one.
    if (xml.hasError())
        return false;
    dados_.DadosColunas = colunas;
    return true;
}

void SalvaColunasGrid(TColunasGrid &colunas)
{
    // Without the clearing, a second save would append the columns again. With no grid the list
    // stays empty, and a file with no items is written.
    colunas.Dados.DadosColunas.clear();
    if (colunas.Grid) {
        const TDBGridColumns &grade = colunas.Grid->Columns();
        for (int i = 0; i < grade.Count(); ++i) {
            const TColumn *coluna = grade[i];
            // The index is the column's current position on screen, which is what the loading
            // sorts by.
            AdicionaDadosColuna(colunas.Dados, i, coluna->Width(), coluna->Visible(),
                                coluna->Title().Caption(), coluna->FieldName());
        }
    }
    TArmazenamentoXML armazenamento =
        CriaArmazenamentoXML(colunas.Dados, colunas.Dados.NomeArquivo, true);
    armazenamento.Salvar();
}

bool CarregaColunasGrid(TColunasGrid &colunas)
{
    // The last argument must be false here: true would delete the layout before it could be read.
    TArmazenamentoXML armazenamento(colunas.Dados, colunas.Dados.NomeArquivo, false);
    if (!armazenamento.Carregar())
        return false;
    // With no grid to arrange, the loaded data alone counts as success.
    if (!colunas.Grid)
        return true;
    TDBGridColumns &grade = colunas.Grid->Columns();
    QList<TDadosColuna> salvas = colunas.Dados.DadosColunas;
    // Columns are placed from left to right, so they must come in index order; equal indexes keep
    // their order in the file. Sorting a copy leaves the caller's list as read.
    std::stable_sort(
        salvas.begin(), salvas.end(),
        [](const TDadosColuna &a, const TDadosColuna &b) { return a.IndexColuna < b.IndexColuna; });
    grade.BeginUpdate();
    // The layout makes the columns the screen's own, so a reopened dataset keeps it.
    grade.SetState(csCustomized);
    // Counts only the columns found in the grid. If A, B and C were saved and B is gone, A goes to
    // 0 and C to 1, with no gap.
    int posicao = 0;
    for (const TDadosColuna &salva : salvas) {
        TColumn *coluna = nullptr;
        // The search starts over for each saved column because every SetIndex may shift the
        // others.
        for (int i = 0; i < grade.Count() && !coluna; ++i) {
            if (grade[i]->FieldName().compare(salva.NomeCampo, Qt::CaseInsensitive) == 0)
                coluna = grade[i];
        }
        if (!coluna)
            continue;
        // The cap matters when the file names a field twice: three matches in a grid of two
        // columns would ask for index 2, and get 1.
        coluna->SetIndex(std::min(posicao++, grade.Count() - 1));
        // A width of 0 is also what a missing or unreadable value gives, so it leaves the column's
        // present width alone.
        if (salva.Tamanho > 0)
            coluna->SetWidth(salva.Tamanho);
        coluna->SetVisible(salva.Visivel);
        // A layout saved while the data was closed may hold a column without a title: that one
        // keeps the title its field gives it.
        if (!salva.Descricao.isEmpty())
            coluna->Title().SetCaption(salva.Descricao);
    }
    grade.EndUpdate();
    return true;
}
