/*
 * Creates a basket product from one company's confcb row. TConfiguracaoCesta reads that row once
 * in its constructor and keeps the query open, and the inserts then pull their values from it by
 * column name. CriaProdutoCesta draws the product code, writes pro and passes the code to
 * CriaRegistrosProdutoCesta, which writes est, uve_base and fpe. No transaction is opened here, so
 * a failure between two inserts is undone as a whole just when the caller has one open.
 */
#include "products/ProdutoCesta.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "shell/Login.h"

#include <QStringList>

#include <cmath>

const QString TConfiguracaoCesta::MensagemSemConfiguracaoCesta =
    QStringLiteral("A empresa não tem a configuração da cesta básica: nenhuma cesta pode ser "
                   "criada.");

TConfiguracaoCesta::TConfiguracaoCesta(int empresa) : query_(std::make_unique<TQuery>(&dbvux()))
{
    query_->SQL().SetText(QStringLiteral(
        "select confcbempparcod, confcbprodepcod, confcbprosecpcod, confcbprocatcod, "
        "confcbproscatcod, confcbpromarcascod, confcbproemb, confcbproun, confcbproembmaster, "
        "confcbproncm, confcbuvedes, confcbuveun, confcbuvemult, confcbuvedivunit, "
        "confcbestappcod, confcbestcecod, contcbfpeforparcod, contcbestdispven, contcbestdispfv, "
        "contcbprecolpcod, contcbprecodisp, contcbprecoperccom, contcbprecomargideal, "
        "contcbprecodesc, contcbprecoaum from confcb where confcbempparcod=:0"));
    query_->Params()[0].SetValue(Variant(empresa));
    // The query stays open as long as the object lives, since Valor and Numero read from its
    // current row. A later change to confcb needs a new object to be seen.
    query_->Open();
}

// Defined here, where TQuery is a complete type: the header merely forward-declares it, and
// unique_ptr cannot delete an incomplete type.
TConfiguracaoCesta::~TConfiguracaoCesta() = default;

bool TConfiguracaoCesta::Existe() const
{
    return !query_->IsEmpty();
}

Variant TConfiguracaoCesta::Valor(const char *coluna) const
{
    if (!Existe())
        return Variant::Null();
    return query_->FieldByName(QString::fromLatin1(coluna)).Value();
}

double TConfiguracaoCesta::Numero(const char *coluna) const
{
    return Existe() ? query_->FieldByName(QString::fromLatin1(coluna)).AsFloat() : 0.0;
}

void TConfiguracaoCesta::Exige() const
{
    if (!Existe())
        throw Exception(MensagemSemConfiguracaoCesta);
}

// Each pair adds a name to the insert's column list and a value at the same position, so the order
// of the pairs is free. A new pair needs the size 9 raised here and in the header.
const TColunaPadraoCesta ColunasPadraoProdutoCesta[9] = {
    {"proemb", "confcbproemb"},
    {"proun", "confcbproun"},
    {"proembmaster", "confcbproembmaster"},
    {"proncm", "confcbproncm"},
    {"promarcascod", "confcbpromarcascod"},
    {"prodeppcod", "confcbprodepcod"},
    {"prosecpcod", "confcbprosecpcod"},
    {"procatcod", "confcbprocatcod"},
    {"proscatcod", "confcbproscatcod"},
};

void CriaRegistrosProdutoCesta(const TConfiguracaoCesta &conf, int empresa, int produto,
                               const TEmbalagemCesta &embalagem)
{
    // Checked again because this function can be called on its own. Without a row, Valor would
    // return NULL for each column and the inserts would go ahead with those.
    conf.Exige();
    auto cb = [&conf](const char *coluna) { return conf.Valor(coluna); };
    // Whole-number mode cuts the fraction instead of rounding: 12.9 becomes 12. It reads through
    // Numero, so a NULL multiplier becomes 0 there, while the other mode passes the NULL on.
    const auto multiplicador = [&](const char *coluna) {
        return embalagem.MultiplicadoresInteiros ? Variant(std::trunc(conf.Numero(coluna)))
                                                 : cb(coluna);
    };
    // Affects the packaging row alone; the est row below takes the configured availability in both
    // modes.
    const auto disponivel = [&](const char *coluna) {
        return embalagem.SempreDisponivel ? Variant(QStringLiteral("S")) : cb(coluna);
    };
    const Variant vEmpresa(empresa), codigo(produto);
    ExecutaSQL(QStringLiteral("insert into est (estempparcod,estprocod,estappcod,estcecod,"
                              "estdispven,estdispfv) values (:0,:1,:2,:3,:4,:5)"),
               VarArrayOf({vEmpresa, codigo, cb("confcbestappcod"), cb("confcbestcecod"),
                           cb("contcbestdispven"), cb("contcbestdispfv")}));
    // The 15 values are matched to :0 to :14 by position, so a new column must be added at the
    // same place in both lists. The packaging code is drawn from the sequence while the array is
    // built.
    ExecutaSQL(
        QStringLiteral("insert into uve_base (uvecod,uvetipo,uveprocod,uvecodbar,uvedes,uveun,"
                       "uvemult,uvedivunit,uvepesoliq,uvepesobruto,uvevolume,uvepercdifpreco,"
                       "uvedispven,uvedispfv,uvedispentr) values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,"
                       ":10,:11,:12,:13,:14)"),
        VarArrayOf({RetornaValorSQL(QStringLiteral("select nextval ('uve_uvecod_seq')")),
                    Variant(QStringLiteral("P")), codigo, Variant(QString()), cb("confcbuvedes"),
                    cb("confcbuveun"), multiplicador("confcbuvemult"),
                    multiplicador("confcbuvedivunit"), Variant(0.0), Variant(0.0),
                    Variant(embalagem.Volume), Variant(0.0), disponivel("contcbestdispven"),
                    disponivel("contcbestdispfv"), Variant(QStringLiteral("N"))}));
    ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod,fpeprocod,fpeforparcod,fpetipo,"
                              "fpemult,fpecodproforn) values (:0,:1,:2,:3,:4,:5)"),
               VarArrayOf({vEmpresa, codigo, cb("contcbfpeforparcod"), Variant(QStringLiteral("P")),
                           Variant(1.0), Variant(VarToStr(codigo))}));
}

int CriaProdutoCesta(const TConfiguracaoCesta &conf, int empresa, const QString &descricao,
                     const TEmbalagemCesta &embalagem)
{
    // Runs before nextval, so a company without defaults does not use up a product code.
    conf.Exige();
    const Variant codigo = RetornaValorSQL(QStringLiteral("select nextval ('seq_pro')"));
    QStringList colunas, parametros;
    // These four values fill :0 to :3, in the order procadusuparcod, procadhorario, procod, prodes
    // that opens the insert.
    QList<Variant> valores = {RetornaFuncionarioUsuario(),
                              RetornaValorSQL(QStringLiteral("select now()")), codigo,
                              Variant(descricao)};
    for (const TColunaPadraoCesta &c : ColunasPadraoProdutoCesta) {
        colunas << QString::fromLatin1(c.Produto);
        valores << conf.Valor(c.Padrao);
    }
    valores << Variant(0.0) << Variant(0.0) << Variant(QString());
    // Numbering starts at 4 because :0 to :3 are written out in the SQL. With 9 defaults and the 3
    // closing values the list has 4 + 9 + 3 = 16 entries, so this yields :4 to :15.
    for (int i = 4; i < valores.size(); ++i)
        parametros << QStringLiteral(":%1").arg(i);
    ExecutaSQL(QStringLiteral("insert into pro (procadusuparcod,procadhorario,procod,prodes,") +
                   colunas.join(u',') +
                   QStringLiteral(",propesoliq,propesobruto,proobs) values (:0,:1,:2,:3,") +
                   parametros.join(u',') + QLatin1Char(')'),
               VarArrayOf(valores));
    // Comes after the insert into pro, because the rows written here refer to the new product
    // code.
    CriaRegistrosProdutoCesta(conf, empresa, codigo.AsInteger(), embalagem);
    return codigo.AsInteger();
}
