/*
 * Compares edited price rows with what the database holds and turns the differences into a batch
 * of updates and inserts. Before a post, MarcaSeAlterada flags the row; Grava then walks the
 * flagged rows twice, first to collect keys for a single read of the stored prices, then to queue
 * the writes, which are executed and confirmed together. MarcaGravadas is a separate step for the
 * caller once the save has succeeded. The methods work on the dataset's current row, so whoever
 * moves the cursor decides what they read. PropagaCustos moves it itself and puts it back.
 */
#include "products/GravacaoPreco.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"

#include <QSet>

#include <cmath>

// Joins the numbers with commas inside braces: 3 and 7 give "{3,7}", and an empty list gives "{}".
QString ListaInteiros(const QList<int> &valores)
{
    QStringList r;
    r.reserve(valores.size());
    for (int v : valores)
        r.append(QString::number(v));
    return QLatin1Char('{') + r.join(QLatin1Char(',')) + QLatin1Char('}');
}

namespace {

double Arredonda(double valor, int casas)
{
    const double escala = std::pow(10.0, casas);
    return std::round(valor * escala) / escala;
}

// Equal as the grid shows them: both rounded to `casas` decimals (null reads as 0).
bool IgualNasCasas(double a, double b, int casas)
{
    // Rounding both sides the same way makes the exact comparison of doubles usable. At two places
    // 1.001 and 1.004 are equal, while 1.004 and 1.006 differ.
    return Arredonda(a, casas) == Arredonda(b, casas);
}

// Positions in a row of LePrecosGravados.
enum TGravado {
    // Each position is the select column's index less one, because the book code in column 0 goes
    // into the key and not into the row. A column added to or moved in that select has to be
    // matched here.
    gProduto,
    gMarca,
    gMargIdeal,
    gFuturo,
    gAtual,
    gDesc,
    gAum,
    gPercCom,
    gPercComercial,
    gDespFixa,
    gOutrasDesp,
    gNContr,
    gDespFixaEmpresa,
    gMarkupIdeal
};

} // namespace

// The dataset is held by reference and must outlive this object.
TGravacaoPreco::TGravacaoPreco(TDataSet &precos, TColunasGravacaoPreco colunas, int casasPreco)
    : d_(precos), colunas_(std::move(colunas)), casasPreco_(casasPreco)
{
}

bool TGravacaoPreco::MarcaSeAlterada(const QStringList &rastreados)
{
    // The field pointers are looked up on the first call and reused afterwards, so a different
    // list passed later has no effect, and the dataset's field objects must stay alive between
    // calls.
    if (rastreados_.empty())
        for (const QString &nome : rastreados)
            rastreados_.push_back(&d_.FieldByName(nome));
    for (const TField *campo : rastreados_) {
        const Variant antigo = campo->OldValue();
        const Variant atual = campo->Value();
        // The mark is compared as trimmed text, so "" and " " count as the same. For other fields
        // null and an empty text are different values, and two non-null values are compared as
        // text.
        const bool mudou =
            campo->FieldName().compare(QLatin1String("chk"), Qt::CaseInsensitive) == 0
                ? VarToStr(antigo).trimmed() != VarToStr(atual).trimmed()
                : antigo.IsNull() != atual.IsNull() ||
                      (!atual.IsNull() && atual.AsString() != antigo.AsString());
        if (mudou) {
            d_.FieldByName(QStringLiteral("atualizado")).SetAsString(QStringLiteral("N"));
            return true;
        }
    }
    // Back to its loaded values (a mark set and taken off again): nothing to save.
    TField &atualizado = d_.FieldByName(QStringLiteral("atualizado"));
    // Only an 'N' is turned back, so a row that was never flagged is not written to here.
    if (atualizado.AsString() == QLatin1String("N"))
        atualizado.SetAsString(QStringLiteral("S"));
    return false;
}

QHash<qint64, Variant> TGravacaoPreco::LePrecosGravados(const QList<QPair<int, int>> &linhas) const
{
    QHash<qint64, Variant> gravados;
    // With no pairs there is nothing to look up, and the database is not called.
    if (linhas.isEmpty())
        return gravados;
    // Two parallel lists, where the same position in both makes one pair: (1,10) and (1,20) become
    // {1,1} and {10,20}. The unnest in the statement pairs them up again, so the SQL text stays
    // the same for any number of rows.
    QList<int> livros, produtos;
    for (const auto &[livro, produto] : linhas) {
        livros.append(livro);
        produtos.append(produto);
    }
    // The values are brought to the form the grid row uses: 'S' becomes the mark "X", and an empty
    // fixed expense falls back to the company's. Without this GravaPreco would see differences
    // where nobody changed anything.
    auto consulta = AbreConsultaSQL(
        QStringLiteral("select precolpcod, precoprocod, cast(case when precodisp = 'S' then 'X' "
                       "else '' end as varchar(1)), coalesce(precomargideal,0), "
                       "coalesce(precovlvendafuturo,0), coalesce(precovlvendaatual,0), "
                       "coalesce(precodesc,0), coalesce(precoaum,0), coalesce(precoperccom,0), "
                       "coalesce(precoperccomercial,0), "
                       "coalesce(precopercdespfixa,emppercdespfixa,0), "
                       "coalesce(precopercoutrasdespvenda,0), coalesce(precopercncontr,0), "
                       "coalesce(emppercdespfixa,0), coalesce(precomarkupideal,0) from preco "
                       "join lp on precolpcod = lpcod join emp on lpempparcod = empparcod where "
                       "(precolpcod, precoprocod) in (select * from unnest(cast(:0 as "
                       "integer[]), cast(:1 as integer[])))"),
        VarArrayOf({Variant(ListaInteiros(livros)), Variant(ListaInteiros(produtos))}));
    // A pair with no stored price yields no row and so no entry in the hash; GravaPreco takes that
    // absence as the sign to insert.
    for (; !consulta->Eof(); consulta->Next()) {
        QList<Variant> valores;
        for (int i = 1; i < consulta->FieldCount(); ++i)
            valores.append(consulta->Fields(i).Value());
        gravados.insert(
            ChaveLivroProduto(consulta->Fields(0).AsInteger(), consulta->Fields(1).AsInteger()),
            VarArrayOf(valores));
    }
    return gravados;
}

// Decides between three outcomes for the current row: no command when the stored row matches, an
// update when it differs, an insert when there is none. It only queues commands; Grava executes
// them.
void TGravacaoPreco::GravaPreco(const QDateTime &agora, const QHash<qint64, Variant> &gravados,
                                TCommandBatch &lote) const
{
    TDataSet &d = d_;
    auto v = [&d](const char *campo) {
        return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
    };
    // The mark is trimmed first, so an exact "X" is stored as 'S' and everything else as 'N'.
    const QString marca = d.FieldByName(QStringLiteral("chk")).AsString().trimmed();
    const QString disp = marca == QLatin1String("X") ? QStringLiteral("S") : QStringLiteral("N");
    const int livro = d.FieldByName(QStringLiteral("lpcod")).AsInteger();
    const int produto = d.FieldByName(QStringLiteral("procod")).AsInteger();
    const Variant usuario = Sessao.CodigoUsuario > 0 ? Variant(Sessao.CodigoUsuario) : Variant(0);

    // A key not in the hash gives a default Variant, which is not an array, and the row then takes
    // the insert path.
    const Variant lido = gravados.value(ChaveLivroProduto(livro, produto));
    const double despFixa = v("precopercdespfixa");
    const bool existe = lido.IsArray() && lido[gProduto].AsInteger() != 0;
    if (existe) {
        struct TComparacao
        {
            const char *campo;
            int indice;
            bool preco;
        };
        // Pairs each dataset field with its position in the stored row; the flag selects the price
        // decimals instead of two. A column written by the update but missing here would not cause
        // a write when it alone changed.
        static const TComparacao comparados[] = {{"precomargideal", gMargIdeal, false},
                                                 {"precovlvendafuturo", gFuturo, true},
                                                 {"precovlvendaatual", gAtual, true},
                                                 {"precodesc", gDesc, false},
                                                 {"precoaum", gAum, false},
                                                 {"precoperccom", gPercCom, false},
                                                 {"precoperccomercial", gPercComercial, false},
                                                 {"precopercdespfixa", gDespFixa, false},
                                                 {"precopercoutrasdespvenda", gOutrasDesp, false},
                                                 {"precopercncontr", gNContr, false}};
        bool igual = lido[gMarca].AsString() == marca;
        for (const TComparacao &c : comparados)
            igual = igual &&
                    IgualNasCasas(v(c.campo), lido[c.indice].AsFloat(), c.preco ? casasPreco_ : 2);
        if (colunas_.MarkupIdeal)
            igual = igual && IgualNasCasas(v("precomarkupideal"), lido[gMarkupIdeal].AsFloat(), 2);
        // Leaving here also keeps the change user and time in the stored row as they were.
        if (igual)
            return;
        // The fixed expense is rewritten only when it changed; equal to the company's it is
        // stored empty, so that it follows the company's.
        const bool mudouDespFixa = !IgualNasCasas(despFixa, lido[gDespFixa].AsFloat(), 2);
        // If the company's rate is 5 and the stored one 7, entering 5 writes null and entering 6
        // writes 6. If the stored one is null it was read as 5, so a row still showing 5 leaves
        // the column out.
        const bool despDaEmpresa = IgualNasCasas(despFixa, lido[gDespFixaEmpresa].AsFloat(), 2);
        // The order of this list gives the parameter numbers, since the loop below numbers each
        // column as it goes. Optional columns can therefore be appended at any point before that
        // loop.
        QList<std::pair<QString, Variant>> colunas{
            {QStringLiteral("precodisp"), Variant(disp)},
            {QStringLiteral("precoperccom"), Variant(v("precoperccom"))},
            {QStringLiteral("precomargideal"), Variant(v("precomargideal"))},
            {QStringLiteral("precovlvendafuturo"), Variant(v("precovlvendafuturo"))},
            {QStringLiteral("precovlvendaatual"), Variant(v("precovlvendaatual"))},
            {QStringLiteral("precodesc"), Variant(v("precodesc"))},
            {QStringLiteral("precoaum"), Variant(v("precoaum"))},
            {QStringLiteral("precoaltusuparcod"), usuario},
            {QStringLiteral("precoalthorario"), Variant(agora)},
            {QStringLiteral("precoperccomercial"), Variant(v("precoperccomercial"))}};
        if (mudouDespFixa)
            colunas.append({QStringLiteral("precopercdespfixa"),
                            despDaEmpresa ? Variant::Null() : Variant(despFixa)});
        colunas.append({QStringLiteral("acao"),
                        Variant(QStringLiteral("ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO"))});
        colunas.append(
            {QStringLiteral("precopercoutrasdespvenda"), Variant(v("precopercoutrasdespvenda"))});
        if (colunas_.MarkupIdeal)
            colunas.append({QStringLiteral("precomarkupideal"), Variant(v("precomarkupideal"))});
        colunas.append({QStringLiteral("precopercncontr"), Variant(v("precopercncontr"))});
        // The price history: only a new current price moves the old one there.
        if (colunas_.PrecoAnterior &&
            !IgualNasCasas(v("precovlvendaatual"), lido[gAtual].AsFloat(), casasPreco_)) {
            colunas.append({QStringLiteral("precoanthorario"), Variant(agora)});
            // The old price comes from the row's own field and not from the stored row just read;
            // a null there is kept as null.
            const TField &anterior = d.FieldByName(QStringLiteral("precoantvlvenda"));
            colunas.append({QStringLiteral("precoantvlvenda"),
                            anterior.IsNull() ? Variant::Null() : Variant(anterior.AsFloat())});
        }
        QString sql = QStringLiteral("update preco set ");
        QList<Variant> valores;
        // The number of values gathered so far is the next placeholder: the first column gets :0,
        // the second :1. The value must be appended after its placeholder is written. The two cast
        // columns are the ones that can receive null here, and the cast gives such a parameter a
        // definite type.
        for (const auto &[coluna, valor] : colunas) {
            if (!valores.isEmpty())
                sql += QStringLiteral(", ");
            sql += coluna + QStringLiteral(" = ");
            sql += coluna == QLatin1String("precopercdespfixa") ||
                           coluna == QLatin1String("precoantvlvenda")
                       ? QStringLiteral("cast(:") + QString::number(valores.size()) +
                             QStringLiteral(" as numeric)")
                       : QStringLiteral(":") + QString::number(valores.size());
            valores.append(valor);
        }
        // The keys take the next two numbers: after 13 columns, :0 to :12, the book is :13 and the
        // product :14.
        sql += QStringLiteral(" where precolpcod = :") + QString::number(valores.size()) +
               QStringLiteral(" and precoprocod = :") + QString::number(valores.size() + 1);
        valores.append(Variant(livro));
        valores.append(Variant(produto));
        lote.Add(sql, VarArrayOf(valores));
        return;
    }
    // There is no stored row to take the company's rate from, so it comes from the dataset's own
    // field.
    const bool despDaEmpresa = IgualNasCasas(despFixa, v("emppercdespfixa"), 2);
    // The values stand in the order of the column list below, :0 to :15. A new column has to be
    // put at the same position in the values, the names and the placeholders.
    QList<Variant> valores{Variant(livro),
                           Variant(produto),
                           Variant(disp),
                           Variant(v("precoperccom")),
                           Variant(v("precoperccomercial")),
                           Variant(v("precomargideal")),
                           Variant(v("precovlvendafuturo")),
                           Variant(v("precovlvendaatual")),
                           Variant(v("precodesc")),
                           Variant(v("precoaum")),
                           usuario,
                           Variant(agora),
                           Variant(QStringLiteral("INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO")),
                           Variant(v("precopercoutrasdespvenda")),
                           despDaEmpresa ? Variant::Null() : Variant(despFixa),
                           Variant(v("precopercncontr"))};
    QString sql = QStringLiteral(
        "insert into preco (precolpcod, precoprocod, precodisp, precoperccom, "
        "precoperccomercial, precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, "
        "precoaum, precocadusuparcod, precocadhorario, acao, precopercoutrasdespvenda, "
        "precopercdespfixa, precopercncontr");
    QString lista = QStringLiteral(") values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, "
                                   ":12, :13, cast(:14 as numeric), :15");
    // The optional column comes last and takes :16, so the fixed numbers before it do not shift.
    if (colunas_.MarkupIdeal) {
        sql += QStringLiteral(", precomarkupideal");
        lista += QStringLiteral(", :16");
        valores.append(Variant(v("precomarkupideal")));
    }
    lote.Add(sql + lista + QLatin1Char(')'), VarArrayOf(valores));
}

// Writes the configured stock columns without comparing them to stored values, then goes on to the
// supplier row. The column list must name at least one column, because the statement has no fixed
// assignment of its own.
void TGravacaoPreco::GravaEstoque(TCommandBatch &lote) const
{
    QString sql = QStringLiteral("update est set ");
    QList<Variant> valores;
    for (const QString &campo : colunas_.Estoque) {
        if (!valores.isEmpty())
            sql += QStringLiteral(", ");
        const TField &f = d_.FieldByName(campo);
        sql += campo + QStringLiteral(" = :") + QString::number(valores.size());
        valores.append(f.IsNull() ? Variant::Null() : f.Value());
    }
    // The count is taken before the keys are appended, so it is the product's placeholder, and the
    // next number is the company's.
    const int n = int(valores.size());
    sql += QStringLiteral(" where estprocod = :") + QString::number(n) +
           QStringLiteral(" and estempparcod = :") + QString::number(n + 1);
    valores.append(Variant(d_.FieldByName(QStringLiteral("procod")).AsInteger()));
    valores.append(Variant(d_.FieldByName(QStringLiteral("lpempparcod")).AsInteger()));
    lote.Add(sql, VarArrayOf(valores));
    GravaFPE(lote);
}

void TGravacaoPreco::GravaFPE(TCommandBatch &lote) const
{
    TDataSet &d = d_;
    // The merchandise value is the divisor for the percentages below. At zero or less the supplier
    // row is left as it is, including the costs that would be stored as amounts.
    const double mercadoria = d.FieldByName(QStringLiteral("estvlnfultentr")).AsFloat();
    if (!(mercadoria > 0))
        return;
    // The order must follow the assignments in the update: the five values fill :0 to :4 and their
    // kinds :5 to :9.
    static const std::pair<const char *, const char *> custos[] = {
        {"estvlfreteultentr", "chkGravaPercFrete"},
        {"estvlipiultentr", "chkGravaPercIPI"},
        {"estvlstultentr", "chkGravaPercST"},
        {"estvloutrosultentr", "chkGravaPercOutrasDesp"},
        {"estvloutrosdespfornultentr", "chkGravaPercOutrasDespForn"}};
    QList<Variant> valores, tipos;
    for (const auto &[campo, flag] : custos) {
        const double custo = d.FieldByName(QString::fromLatin1(campo)).AsFloat();
        const bool perc = d.FieldByName(QString::fromLatin1(flag)).AsString() == QLatin1String("S");
        // With merchandise of 200 and a freight of 10, flag 'S' stores 5 with kind "P"; any other
        // flag stores 10 with kind "V".
        valores.append(Variant(perc ? custo / mercadoria * 100 : custo));
        tipos.append(Variant(perc ? QStringLiteral("P") : QStringLiteral("V")));
    }
    QList<Variant> parametros = valores + tipos;
    // Supplier, product and company close the list as :10, :11 and :12, matching the where clause.
    parametros.append(Variant(d.FieldByName(QStringLiteral("estforparcodultentr")).AsInteger()));
    parametros.append(Variant(d.FieldByName(QStringLiteral("procod")).AsInteger()));
    parametros.append(Variant(d.FieldByName(QStringLiteral("lpempparcod")).AsInteger()));
    lote.Add(QStringLiteral("update fpe set fpefrete = :0, fpeipi = :1, fpest = :2, "
                            "fpeoutrasdesp = :3, fpeoutrasdespforn = :4, fpefretetipovalor = "
                            ":5, fpeipitipovalor = :6, fpesttipovalor = :7, "
                            "fpeoutrasdesptipovalor = :8, fpeoutrasdespforntipovalor = :9 "
                            "where fpeforparcod = :10 and fpeprocod = :11 and fpeempparcod = "
                            ":12"),
             VarArrayOf(parametros));
}

void TGravacaoPreco::Grava(const std::function<void(const std::function<void()> &)> &percorre,
                           const std::function<void()> &aCadaLinha)
{
    // These references follow the cursor: inside the walks they read whichever row has been made
    // current.
    TField &livro = d_.FieldByName(QStringLiteral("lpcod"));
    TField &produto = d_.FieldByName(QStringLiteral("procod"));
    TField &empresa = d_.FieldByName(QStringLiteral("lpempparcod"));
    QList<QPair<int, int>> marcadas; // (book, product)
    // This first walk only collects keys. It must visit the same rows as the second one, since a
    // stored price whose key was not collected would look new and be inserted.
    percorre([&] { marcadas.append({livro.AsInteger(), produto.AsInteger()}); });

    TEscopoTransacao transacao(this);
    // One server time is taken for the whole save, so its rows share the same change time.
    const QDateTime agora = DataHoraServidor();
    const QHash<qint64, Variant> gravados = LePrecosGravados(marcadas);
    TCommandBatch lote(dbvux());
    QSet<qint64> estoquesGravados; // (company, product)
    percorre([&] {
        if (aCadaLinha)
            aCadaLinha();
        GravaPreco(agora, gravados, lote);
        // The helper is used here with the company in the book's place. The first row visited for
        // a company and product supplies the stock and supplier values, even when its own price
        // needed no write.
        if (!estoquesGravados.contains(
                ChaveLivroProduto(empresa.AsInteger(), produto.AsInteger()))) {
            estoquesGravados.insert(ChaveLivroProduto(empresa.AsInteger(), produto.AsInteger()));
            GravaEstoque(lote);
        }
    });
    // The queued commands go out before the confirmation; if they raise an error, Confirmar is not
    // reached.
    lote.Execute();
    transacao.Confirmar();
}

void TGravacaoPreco::MarcaGravadas(
    const std::function<void(const std::function<void()> &)> &percorre)
{
    TField &atualizado = d_.FieldByName(QStringLiteral("atualizado"));
    // Each visited row is opened for editing and posted before the walk moves on. CommitUpdates
    // comes after the walk so that these changes of the flag are settled with the rest and do not
    // remain pending.
    percorre([&] {
        d_.Edit();
        atualizado.SetAsString(QStringLiteral("S"));
        d_.Post();
    });
    d_.CommitUpdates();
}

void TGravacaoPreco::PropagaCustos()
{
    TDataSet &d = d_;
    TField &produto = d.FieldByName(QStringLiteral("procod"));
    TField &empresaCampo = d.FieldByName(QStringLiteral("lpempparcod"));
    // Product, company and position are copied now, because the field references change their
    // reading as soon as the cursor moves.
    const int codigo = produto.AsInteger();
    const int empresa = empresaCampo.AsInteger();
    const int linha = d.RecNo();
    QList<TField *> campos;
    QList<Variant> valores;
    // Fields and values are kept in parallel: the pointers will read the other rows, while the
    // values stay those of the row just posted.
    for (const QString &nome : colunas_.Estoque) {
        campos.append(&d.FieldByName(nome));
        valores.append(campos.last()->Value());
    }
    // The rows of the product: back to its first, then forward while the product lasts.
    while (d.RecNo() > 1) {
        d.Prior();
        if (produto.AsInteger() != codigo) {
            d.Next();
            break;
        }
    }
    for (; !d.Eof() && produto.AsInteger() == codigo; d.Next()) {
        // The source row and rows of other companies are passed over, but the walk goes on, as
        // they may lie between rows that need the values.
        if (d.RecNo() == linha || empresaCampo.AsInteger() != empresa)
            continue;
        bool igual = true;
        for (int i = 0; i < campos.size() && igual; ++i) {
            const Variant atual = campos[i]->Value();
            // Null equals only null; otherwise the texts are compared. The loop stops at the first
            // difference.
            igual = atual.IsNull()
                        ? valores[i].IsNull()
                        : !valores[i].IsNull() && atual.AsString() == valores[i].AsString();
        }
        // A row that already holds these values is not posted, so it is not flagged for saving
        // without need.
        if (igual)
            continue;
        d.Edit();
        for (int i = 0; i < campos.size(); ++i)
            campos[i]->SetValue(valores[i]);
        d.Post();
    }
    // Returns to the row the user was on, since the walk has ended at the next product or at the
    // end of the data.
    d.SetRecNo(linha);
}
