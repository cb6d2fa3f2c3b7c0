/*
 * Prints product labels on a label printer from layouts stored in the database. A print first
 * gathers the copies wanted per product code, then loads the layout, resolves its view and checks
 * that the view has the fields the layout's texts and barcodes name, all before the device is
 * activated. The view's rows then drive the printing: each label replays the layout's texts,
 * barcodes and boxes with the values of the current row. A guard object shuts the device down
 * however the run ends. The device object outlives a print, so its model and port stay set until a
 * later print changes them.
 */
#include "printing/labels/DMEtiqueta.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <QRegularExpression>

QPointer<TDMEtiqueta> DMEtiqueta;

namespace {

// Written to the progress log after each label drawn, so a row of three labels logs it three
// times.
const QString LinhaEtiqueta = QString(43, u'=');

// The orientation of a stored code; another value keeps the one before.
TFisETQOrientacao OrientacaoEtiqueta(int codigo, TFisETQOrientacao anterior)
{
    // The range is tested before the cast, so no other number becomes an orientation: after a 2, a
    // stored 7 gives 2 again.
    return codigo >= 0 && codigo <= 3 ? TFisETQOrientacao(codigo) : anterior;
}

// Deactivates the device when the run ends, also by an error.
class TAtivacaoEtiquetas
{
public:
    // Keeps a reference only, so the device must outlive this object; activating it is left to the
    // code that creates the guard.
    explicit TAtivacaoEtiquetas(TFisETQ &etq) : etq_(etq) {}
    // Does nothing after an explicit Encerra. The catch is needed because an exception that leaves
    // a destructor ends the program.
    ~TAtivacaoEtiquetas()
    {
        if (!encerrada_) {
            try {
                Encerra();
            } catch (...) {
                // the run's own error is the one the caller sees
            }
        }
    }
    void Encerra()
    {
        // Set before the device calls, so that if one of them raises, the destructor does not try
        // the shutdown a second time.
        encerrada_ = true;
        etq_.SetSendBytesInterval(0);
        etq_.Desativar();
    }

private:
    TFisETQ &etq_;
    bool encerrada_ = false;
};

} // namespace

QString ResolveViewEtiqueta(const QString &nome)
{
    // Group 1 is the optional schema, group 2 the name: "loja.vprod" gives both, "vprod" leaves
    // group 1 empty and "a.b.c" does not match. Static, so the pattern is built once.
    static const QRegularExpression forma(
        QStringLiteral("^(?:([A-Za-z_][A-Za-z0-9_]*)\\.)?([A-Za-z_][A-Za-z0-9_]*)$"));
    const QString texto = nome.trimmed();
    const QRegularExpressionMatch partes = forma.match(texto);
    QString resolvido;
    // The captured parts travel as parameters, and the text that later enters a statement is the
    // one the catalog returns. Both parts are lowered, so "Loja.VProd" finds loja.vprod, while a
    // relation created with capitals in a quoted name is not found. Without a schema, the search
    // path decides through pg_table_is_visible.
    if (partes.hasMatch())
        resolvido = RetornaValorSQL(
                        QStringLiteral(
                            "select quote_ident(n.nspname) || '.' || quote_ident(c.relname) "
                            "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                            "where c.relkind in ('r', 'v', 'm', 'p', 'f') "
                            "and c.relname = lower(cast(:0 as text)) "
                            "and case when cast(:1 as text) = '' then pg_table_is_visible(c.oid) "
                            "else n.nspname = lower(cast(:1 as text)) end "
                            "and exists (select 1 from pg_attribute a where a.attrelid = c.oid "
                            "and a.attname = 'procod' and a.attnum > 0 and not a.attisdropped) "
                            "limit 1"),
                        VarArrayOf({Variant(partes.captured(2)), Variant(partes.captured(1))}))
                        .AsString();
    // Reached by a name of the wrong form, for which no query ran, and by one the catalog query
    // did not find.
    if (resolvido.isEmpty())
        throw Exception(QStringLiteral("View ") + texto + QStringLiteral(" não existe."));
    return resolvido;
}

TDMEtiqueta::TDMEtiqueta(QObject *parent) : QObject(parent), FisETQ1(std::make_unique<TFisETQ>())
{
    setObjectName(QStringLiteral("DMEtiqueta"));
}

TDMEtiqueta::~TDMEtiqueta() = default;

void TDMEtiqueta::ImprimirEtiquetas(int lecod, const QList<TZebraItem> &produtos, int intervalo,
                                    const TLogEtiquetas &memo)
{
    const auto log = [&memo](const QString &linha) {
        if (memo)
            memo(linha);
    };
    if (lecod < 1) {
        MostraMensagem(QStringLiteral("Selecione um Layout de Etiqueta."), MENS_INFORMACAO);
        return;
    }
    if (produtos.isEmpty()) {
        MostraMensagem(QStringLiteral("Informe os registros que serão impressos."),
                       MENS_INFORMACAO);
        return;
    }

    // The copies of each code (its last entry); codes that are not numbers print nothing.
    QHash<qint64, int> copiasPorCodigo;
    // Holds each code once, in order of first appearance, while the hash keeps the latest count:
    // entries 7 (2 copies), 9 (1) and 7 (5) give the codes 7 and 9, with five copies of 7.
    QStringList codigos;
    for (const TZebraItem &item : produtos) {
        bool numero = false;
        // Comparing as numbers makes "007" and " 7" the same code.
        const qint64 codigo = item.Codigo.trimmed().toLongLong(&numero);
        if (!numero)
            continue;
        if (!copiasPorCodigo.contains(codigo))
            codigos << QString::number(codigo);
        copiasPorCodigo.insert(codigo, item.Quantidade);
    }

    const auto layout =
        AbreConsultaSQL(QStringLiteral("select * from layetiq where lecod = :0"), Variant(lecod));
    if (layout->IsEmpty())
        throw Exception(QStringLiteral("Layout de etiqueta não encontrado: ") +
                        QString::number(lecod));
    const int colunas = layout->FieldByName(QStringLiteral("lecolunas")).AsInteger();
    // The printing loop needs a column to end: the view's rows advance only inside the column
    // loop, so with 0 columns the outer loop would never reach the last row.
    if (colunas < 1)
        throw Exception(QStringLiteral("O layout de etiquetas deve ter ao menos uma coluna."));
    const int modelo = layout->FieldByName(QStringLiteral("lemodelo")).AsInteger();
    // A stored value outside the range leaves the device's present model in place, and the next
    // check judges that one.
    if (modelo >= etqNenhum && modelo <= etqEpl2)
        FisETQ1->SetModelo(TFisETQModelo(modelo));
    if (FisETQ1->Modelo() != etqZPLII && FisETQ1->Modelo() != etqEpl2)
        throw Exception(QStringLiteral("Modelo de impressora de etiquetas não suportado: ") +
                        NomeModeloETQ(FisETQ1->Modelo()));
    const QString nomeView = layout->FieldByName(QStringLiteral("leview")).AsString().trimmed();
    // The name as stored is kept for the messages; the statement below gets the resolved one.
    const QString view = ResolveViewEtiqueta(nomeView);

    // The item tables are filtered by company as well as by layout, while layetiq itself is read
    // by lecod alone.
    const Variant chave = VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(lecod)});
    const auto textos = AbreConsultaSQL(
        QStringLiteral("select * \nfrom layetiq_it\nwhere itempparcod =:0 and itlecod =:1"), chave);
    const auto barras = AbreConsultaSQL(
        QStringLiteral("select * \nfrom layetiq_icb\nwhere icbempparcod =:0 and icblecod =:1"),
        chave);
    const auto caixas = AbreConsultaSQL(
        QStringLiteral("select * \nfrom layetiq_icx\nwhere icxempparcod =:0 and icxlecod =:1"),
        chave);
    // The codes go as one array parameter, such as {7,9}. If no code was a number it is {}, which
    // matches no row and ends in the warning below. The statement sets no order, so the labels
    // need not follow the list.
    const auto dados = AbreConsultaSQL(
        QStringLiteral("select * from ") + view +
            QStringLiteral(" where procod = any (cast(:0 as bigint[]))"),
        Variant(QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}')));
    if (dados->IsEmpty()) {
        MostraMensagem(QStringLiteral("A view: ") + nomeView +
                           QStringLiteral(" não trouxe nenhum dos produtos selecionados."),
                       MENS_ADVERTENCIA);
        Abort();
    }

    // A field the view lacks stops the print before anything is sent.
    for (const auto &[itens, coluna] :
         {std::pair{textos.get(), "itcampo"}, std::pair{barras.get(), "icbcampo"}})
        for (itens->First(); !itens->Eof(); itens->Next()) {
            // Trimmed as in the drawing loops below, so the name checked here is the name read
            // there.
            const QString campo =
                itens->FieldByName(QString::fromLatin1(coluna)).AsString().trimmed();
            if (!dados->FindField(campo))
                throw Exception(QStringLiteral("A view ") + nomeView +
                                QStringLiteral(" não tem o campo ") + campo + u'.');
        }

    FisETQ1->SetPorta(layout->FieldByName(QStringLiteral("leporta")).AsString().trimmed());
    const int distancia = layout->FieldByName(QStringLiteral("le_dif_colunas")).AsInteger();

    TField &procod = dados->FieldByName(QStringLiteral("procod"));
    int copias = 1;
    // Reads procod, so it may run only while dados stands on a row.
    const auto novoProduto = [&] {
        copias = copiasPorCodigo.value(procod.AsLargeInt(), 1);
        log(QStringLiteral("Item: ") + procod.AsString());
        log(QStringLiteral("Num. Cópias: ") + QString::number(copias));
    };
    const auto inteiro = [](TQuery &q, const char *campo) {
        return q.FieldByName(QString::fromLatin1(campo)).AsInteger();
    };
    const auto texto = [](TQuery &q, const char *campo) {
        return q.FieldByName(QString::fromLatin1(campo)).AsString();
    };

    dados->First();
    int copia = 1;
    novoProduto();

    FisETQ1->SetSendBytesInterval(intervalo);
    FisETQ1->SetLimparMemoria(true);
    // Created before Ativar, so that an activation that fails is also followed by the shutdown.
    TAtivacaoEtiquetas ativacao(*FisETQ1);
    FisETQ1->Ativar();
    // Lives across items, labels and rows, so an item with an unknown code takes the orientation
    // of the item drawn before it, even one of the previous label.
    TFisETQOrientacao orientacao = orNormal;
    // One pass per row of labels. With three columns, product A with 2 copies and B with 3, the
    // first pass draws A A B and the second B B, leaving its last column blank.
    while (!dados->Eof()) {
        FisETQ1->IniciarEtiqueta();
        for (int c = 1; c <= colunas && !dados->Eof(); ++c) {
            // The first column is not shifted; with a distance of 280 the third one moves by 560.
            const int deslocamento = distancia * (c - 1);
            for (textos->First(); !textos->Eof(); textos->Next()) {
                orientacao = OrientacaoEtiqueta(inteiro(*textos, "itorientacao"), orientacao);
                // The reverse flag is compared with a lower-case "s", the barcode's visible-code
                // flag further down with an upper-case "S".
                FisETQ1->ImprimirTexto(
                    orientacao, inteiro(*textos, "itfonte"), inteiro(*textos, "itmultiplicadorh"),
                    inteiro(*textos, "itmultiplicadorv"), inteiro(*textos, "itvertical"),
                    inteiro(*textos, "ithorizontal") + deslocamento,
                    dados->FieldByName(texto(*textos, "itcampo").trimmed()).AsString(),
                    inteiro(*textos, "itsubfonte"), texto(*textos, "itimprimirreverso") == u"s");
            }
            for (barras->First(); !barras->Eof(); barras->Next()) {
                orientacao = OrientacaoEtiqueta(inteiro(*barras, "icborientacao"), orientacao);
                FisETQ1->ImprimirBarras(
                    orientacao, texto(*barras, "icbtipobarras"),
                    texto(*barras, "icblargurabarralarga"), texto(*barras, "icblargurabarrafina"),
                    inteiro(*barras, "icbvertical"),
                    inteiro(*barras, "icbhorizontal") + deslocamento,
                    dados->FieldByName(texto(*barras, "icbcampo").trimmed()).AsString(),
                    inteiro(*barras, "icbalturacodbarras"),
                    texto(*barras, "icbexibecodigo") == u"S" ? becSIM : becNAO);
            }
            for (caixas->First(); !caixas->Eof(); caixas->Next())
                FisETQ1->ImprimirCaixa(inteiro(*caixas, "icxvertical"),
                                       inteiro(*caixas, "icxhorizontal") + deslocamento,
                                       inteiro(*caixas, "icxlargura"),
                                       inteiro(*caixas, "icxaltura"),
                                       inteiro(*caixas, "icxespessuravertical"),
                                       inteiro(*caixas, "icxespessurahorizontal"), 0);
            log(LinhaEtiqueta);
            // The same row of the view is drawn again until its copies are done, across row ends
            // if need be; only then does the dataset move on.
            if (copia < copias) {
                ++copia;
            } else {
                copia = 1;
                dados->Next();
                if (!dados->Eof())
                    novoProduto();
            }
        }
        // The count is 1 here and in Imprimir because the copies are already laid out as separate
        // labels.
        FisETQ1->FinalizarEtiqueta(1, intervalo);
        log(QStringLiteral("enviando comando para impressora"));
        FisETQ1->Imprimir(1, intervalo);
    }
    // Called explicitly so that an error of the shutdown reaches the caller; the destructor would
    // swallow it.
    ativacao.Encerra();
}
