#include "invoicing/other/DMManNFSai.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "sales_queries/ValidacoesNFe.h"

namespace {

double Centavos(double valor)
{
    return RoundTo(valor, -2);
}

QString Valor(double valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), valor);
}

double Campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

// Shows the refusal and stops the post silently.
[[noreturn]] void Recusa(const QString &texto, int tipo = MENS_ADVERTENCIA)
{
    MostraMensagem(texto, tipo);
    throw EAbort();
}

bool Confirma(const QString &texto)
{
    return MostraMensagem(texto, MENS_CONFIRMACAO) == 6;
}

TQuery *CriaConsulta(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    q->SetCachedUpdates(true);
    return q;
}

TDataSource *CriaFonte(QObject *dono, const char *nome, TDataSet *dataSet)
{
    auto *f = new TDataSource(dono);
    f->setObjectName(QString::fromLatin1(nome));
    f->SetDataSet(dataSet);
    f->SetAutoEdit(false);
    return f;
}

TUpdateSQL *CriaAtualizacao(QObject *dono, const char *nome, TQuery *q)
{
    auto *u = new TUpdateSQL(dono);
    u->setObjectName(QString::fromLatin1(nome));
    q->SetUpdateObject(u);
    return u;
}

} // namespace

TDMManNFSai::TDMManNFSai(QObject *parent) : QObject(parent)
{
    QueryNF = CriaConsulta(this, "QueryNF", QStringLiteral("select * from nf where nfcod = :0"));
    for (const auto &[nome, rotulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"nfopnfcod", "Operação"}, {"nfdtemi", "Emissão"}, {"nfnum", "Número"}})
        QueryNF
            ->AddField(QString::fromLatin1(nome),
                       QLatin1String(nome) == QLatin1String("nfdtemi") ? ftDateTime : ftInteger)
            .SetDisplayLabel(QString::fromUtf8(rotulo))
            .SetRequired(true);
    UsNF = CriaAtualizacao(this, "UsNF", QueryNF);
    DsNF = CriaFonte(this, "DsNF", QueryNF);

    QueryNFI = CriaConsulta(
        this, "QueryNFI", QStringLiteral("select * from nfi where nfinfcod = :0 order by nfiseq"));
    QueryNFI->AddCalcField(QStringLiteral("ProDes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryNFI->AddCalcField(QStringLiteral("ProRef"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Referência"));
    UsNFI = CriaAtualizacao(this, "UsNFI", QueryNFI);
    DsNFI = CriaFonte(this, "DsNFI", QueryNFI);
    DsNFI->SetAutoEdit(true);

    QueryNFe =
        CriaConsulta(this, "QueryNFe", QStringLiteral("select * from nfe where nfenfcod = :0"));
    UsNFe = CriaAtualizacao(this, "UsNFe", QueryNFe);
    DsNFe = CriaFonte(this, "DsNFe", QueryNFe);

    QueryNFOD = CriaConsulta(
        this, "QueryNFOD",
        QStringLiteral("select * from nfod where nfodnfnum = :0 and nfodnfserie = :1 and "
                       "nfodnfparcod = :2 and nfodnfempparcod = :3"));
    DsNFOD = CriaFonte(this, "DsNFOD", QueryNFOD);

    // Money as the screens show it, on the fields each open makes.
    const auto formataValores = [](TDataSet &d) {
        for (int i = 0; i < d.FieldCount(); ++i) {
            TField &f = d.Fields(i);
            if (f.FieldName().startsWith(QLatin1String("nfvl")) ||
                f.FieldName().startsWith(QLatin1String("nfbc")))
                f.SetDisplayFormat(QStringLiteral("#,##0.00"));
        }
    };
    QueryNF->AfterOpen = formataValores;
    QueryNF->AfterScroll = {this, &TDMManNFSai::QueryNFAfterScroll};
    QueryNF->BeforePost = {this, &TDMManNFSai::QueryNFBeforePost};
    QueryNFI->BeforePost = {this, &TDMManNFSai::QueryNFIBeforePost};
    QueryNFI->AfterOpen = {this, &TDMManNFSai::QueryNFIAfterOpen};
    QueryNFI->OnCalcFields = {this, &TDMManNFSai::QueryNFICalcFields};
    QueryNFI->BeforeInsert = [](TDataSet &) { throw EAbort(); };
    QueryNFI->BeforeDelete = [](TDataSet &) { throw EAbort(); };
    QueryNFe->BeforePost = {this, &TDMManNFSai::QueryNFeBeforePost};
}

TDMManNFSai::~TDMManNFSai() = default;

void TDMManNFSai::Carrega(int nfcod)
{
    QueryNF->Close();
    QueryNF->Params()[0].SetAsInteger(nfcod);
    QueryNF->Open();
    QueryNFAfterScroll(*QueryNF);
}

int TDMManNFSai::CodigoNota() const
{
    return QueryNF->Active() && !QueryNF->IsEmpty()
               ? QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger()
               : 0;
}

bool TDMManNFSai::PossuiNota() const
{
    return CodigoNota() > 0;
}

bool TDMManNFSai::Editando() const
{
    return QueryNF->EmEdicao();
}

bool TDMManNFSai::EmissaoTerceiros() const
{
    return PossuiNota() &&
           QueryNF->FieldByName(QStringLiteral("nftipoemissao")).AsString() == QLatin1String("T");
}

void TDMManNFSai::QueryNFAfterScroll(TDataSet &)
{
    if (carregando_)
        return;
    carregando_ = true;
    struct TFim
    {
        bool &f;
        ~TFim() { f = false; }
    } fim{carregando_};
    const int nfcod = CodigoNota();
    ObservacaoCarregada =
        nfcod > 0 ? RetornaValorSQL(QStringLiteral("select nfobs from nf where nfcod = :0 "), nfcod)
                        .AsString()
                  : QString();
    CarregaTotais(nfcod);
    Modelo = nfcod > 0 && QueryNF->FieldByName(QStringLiteral("nfmodelo")).AsString() ==
                              QLatin1String("55")
                 ? QStringLiteral("55 - NFe")
                 : QStringLiteral("01 - Formulário");
    for (TQuery *q : {QueryNFI, QueryNFe}) {
        q->Close();
        q->Params()[0].SetAsInteger(nfcod);
        q->Open();
    }
    QueryNFOD->Close();
    const auto chave = [this, nfcod](const char *c) {
        return nfcod > 0 ? QueryNF->FieldByName(QString::fromLatin1(c)).Value() : Variant(0);
    };
    QueryNFOD->Params()[0].SetValue(chave("nfnum"));
    QueryNFOD->Params()[1].SetValue(nfcod > 0 ? chave("nfserie") : Variant(QString()));
    QueryNFOD->Params()[2].SetValue(chave("nfparcod"));
    QueryNFOD->Params()[3].SetValue(chave("nfempparcod"));
    QueryNFOD->Open();
    if (!Editando())
        CarregaOpnf(nfcod > 0 ? QueryNF->FieldByName(QStringLiteral("nfopnfcod")).AsInteger() : 0,
                    Opnf);
    if (AoCarregar)
        AoCarregar();
}

void TDMManNFSai::CarregaTotais(int nfcod)
{
    Totais = TTotais();
    if (nfcod <= 0)
        return;
    const Variant v = RetornaValorSQL(
        QStringLiteral("select sum(round(coalesce(nfibcicms,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlicms,0)::numeric,2)), "
                       "sum(round(coalesce(nfibcicmsst,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlicmsst,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlfrete,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlseguro,0)::numeric,2)), "
                       "sum(round(coalesce(nfivloutrasdesp,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlipi,0)::numeric,2)), "
                       "sum(round(coalesce(nfivldesc,0)::numeric,2)), "
                       "sum(round(coalesce(nfivlisento,0)::numeric,2)), "
                       "sum(round(coalesce(nfivloutros,0)::numeric,2)) from nfi where "
                       "nfinfcod = :0"),
        nfcod);
    if (!v.IsArray())
        return;
    double *alvos[] = {&Totais.BcIcms, &Totais.VlIcms, &Totais.BcIcmsSt,   &Totais.VlIcmsSt,
                       &Totais.Frete,  &Totais.Seguro, &Totais.OutrasDesp, &Totais.Ipi,
                       &Totais.Desc,   &Totais.Isento, &Totais.Outros};
    for (int i = 0; i < 11; ++i)
        *alvos[i] = v[i].AsFloat();
}

void TDMManNFSai::QueryNFIAfterOpen(TDataSet &dataSet)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField &f = dataSet.Fields(i);
        if (f.FieldName().startsWith(QLatin1String("nfivl")) ||
            f.FieldName().startsWith(QLatin1String("nfibc")))
            f.SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    // The ICMS value follows the rate typed (the base alone recomputes nothing).
    if (TField *aliq = dataSet.FindField(QStringLiteral("nfialiqicms")))
        aliq->OnChange = [](TField &f) {
            TDataSet &d = *f.DataSet();
            d.FieldByName(QStringLiteral("nfivlicms"))
                .SetAsFloat(Campo(d, "nfibcicms") * f.AsFloat() / 100);
        };
}

void TDMManNFSai::QueryNFICalcFields(TDataSet &dataSet)
{
    const Variant v = RetornaValorSQL(
        QStringLiteral("select prodes, proref from pro join uve on uveprocod = procod where "
                       "procod = :0 and uvecod = :1"),
        VarArrayOf({dataSet.FieldByName(QStringLiteral("nfiprocod")).AsInteger(),
                    dataSet.FieldByName(QStringLiteral("nfiuvecod")).AsInteger()}));
    dataSet.FieldByName(QStringLiteral("ProDes"))
        .SetAsString(v.IsArray() ? v[0].AsString() : QString());
    dataSet.FieldByName(QStringLiteral("ProRef"))
        .SetAsString(v.IsArray() ? v[1].AsString() : QString());
}

void TDMManNFSai::QueryNFIBeforePost(TDataSet &)
{
    MontaComandosGravacao(DsNFI, QStringLiteral("nfi"),
                          VarArrayOf({QStringLiteral("nfinfcod"), QStringLiteral("nfiseq")}));
}

void TDMManNFSai::QueryNFeBeforePost(TDataSet &dataSet)
{
    MontaComandosGravacao(DsNFe, QStringLiteral("nfe"), QStringLiteral("nfenfcod"));
    (void)dataSet;
}

bool TDMManNFSai::Alterar()
{
    if (!PossuiNota() || Editando())
        return false;
    if (!ValidaAlteracaoNFe(CodigoNota()))
        return false;
    QueryNF->Edit();
    if (!QueryNFe->IsEmpty())
        QueryNFe->Edit();
    else if (EmissaoTerceiros()) {
        // A key typed for an invoice without NF-e row creates the row.
        QueryNFe->Append();
        QueryNFe->FieldByName(QStringLiteral("nfenfcod")).SetAsInteger(CodigoNota());
    }
    return true;
}

void TDMManNFSai::RateiaFrete()
{
    if (!Editando())
        return;
    const double frete = Campo(*QueryNF, "nfvlfrete");
    if (frete <= 0)
        return;
    const double produtos = Campo(*QueryNF, "nfvlpro");
    QueryNF->FieldByName(QStringLiteral("nfvl"))
        .SetAsFloat(frete + produtos + Totais.VlIcmsSt + Totais.Seguro + Totais.Ipi);
    QueryNFI->CheckBrowseMode();
    const int linhas = QueryNFI->RecordCount();
    double distribuido = 0;
    int linha = 0;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        ++linha;
        double parte = 0;
        if (produtos != 0)
            parte = linha == linhas ? Centavos(frete - distribuido)
                                    : Centavos(Campo(*QueryNFI, "nfivl") / produtos * frete);
        distribuido += parte;
        QueryNFI->Edit();
        QueryNFI->FieldByName(QStringLiteral("nfivlfrete")).SetAsFloat(parte);
        QueryNFI->Post();
    }
    QueryNFI->First();
}

void TDMManNFSai::ConfereDatas(TDataSet &nf)
{
    const QDateTime emissao = nf.FieldByName(QStringLiteral("nfdtemi")).AsDateTime();
    const QDateTime saida = nf.FieldByName(QStringLiteral("nfdtsai")).AsDateTime();
    const QDateTime agora = DataHoraServidor();
    const bool temSaida = !nf.FieldByName(QStringLiteral("nfdtsai")).IsNull();
    if (temSaida && saida.date() < emissao.date())
        Recusa(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    if (emissao > agora)
        Recusa(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (!temSaida)
        return;
    if (saida > agora &&
        !Confirma(QStringLiteral("A data de saída é posterior à data atual. Deseja continuar?")))
        throw EAbort();
    const qint64 dias = emissao.date().daysTo(saida.date());
    if (dias > 3 && dias < 11 &&
        !Confirma(QStringLiteral("A data de saída pode estar errada. Ela supera em três dias a "
                                 "data de emissão. Deseja continuar?")))
        throw EAbort();
    if (dias >= 11 && !Confirma(QStringLiteral("A data de saída não pode exceder em mais de dez "
                                               "dias a data de emissão! Deseja lançar mesmo "
                                               "assim?")))
        throw EAbort();
}

void TDMManNFSai::ConfereTotais(TDataSet &nf)
{
    QueryNFI->CheckBrowseMode();
    double produtos = 0, itens = 0;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        TDataSet &i = *QueryNFI;
        produtos += Campo(i, "nfivl");
        itens += Campo(i, "nfivl") + Campo(i, "nfivlfrete") + Campo(i, "nfivlseguro") +
                 Campo(i, "nfivlicmsst") + Campo(i, "nfivlipi") + Campo(i, "nfivloutrasdesp") -
                 Campo(i, "nfivldesc");
    }
    QueryNFI->First();
    const double cabecalhoProdutos = Campo(nf, "nfvlpro");
    if (Centavos(cabecalhoProdutos) != Centavos(produtos))
        Recusa(QStringLiteral("O Valor Total do produto não confere.\r\n- Valor lançado no "
                              "cabeçalho : ") +
               Valor(cabecalhoProdutos) + QStringLiteral("\r\n- Total lançado nos itens    : ") +
               Valor(produtos));
    const double total = Campo(nf, "nfvl");
    if (Centavos(total) == Centavos(itens))
        return;
    const bool permite =
        RetornaValorSQL(QStringLiteral("select conf_nf_permite_lancar_valor_in from conf where "
                                       "confempparcod = :0"),
                        nf.FieldByName(QStringLiteral("nfempparcod")).AsInteger())
            .AsString() == QLatin1String("S");
    const QString figuras = QStringLiteral("- Valor lançado no cabeçalho : ") + Valor(total) +
                            QStringLiteral("\r\n- Valor Total lançado nos itens    : ") +
                            Valor(itens);
    if (!permite)
        Recusa(QStringLiteral("Os Valores total da nota não conferem.") + figuras);
    if (!Confirma(QStringLiteral("Os Valores total da nota não conferem. Deseja lançar mesmo "
                                 "assim?") +
                  figuras))
        throw EAbort();
}

void TDMManNFSai::ConfereDespesas()
{
    double manual = 0, automatica = 0;
    for (QueryNFOD->First(); !QueryNFOD->Eof(); QueryNFOD->Next()) {
        const QString rateio =
            RetornaValorSQL(QStringLiteral("select opnftrat from opnf where opnfcod = :0"),
                            QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).AsInteger())
                .AsString();
        const double valor = Campo(*QueryNFOD, "nfodvc");
        if (rateio == QLatin1String("P"))
            manual += valor;
        else if (rateio == QLatin1String("G"))
            automatica += valor;
    }
    double naoRateadas = 0;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
        naoRateadas += Campo(*QueryNFI, "nfivldespnrat");
    QueryNFI->First();
    if (Centavos(naoRateadas) != Centavos(manual))
        Recusa(QStringLiteral("Erro no lançamento das despesas não rateadas."));
    if (automatica > 0 && QueryNFI->IsEmpty())
        Recusa(QStringLiteral("É necessário itens para se lançar despesas rateadas!"),
               MENS_INFORMACAO);
}

void TDMManNFSai::QueryNFBeforePost(TDataSet &nf)
{
    // 1 and 2: the configuration is read where the totals are compared.
    if (nf.FieldByName(QStringLiteral("nfopnfcod")).AsInteger() <= 0)
        Recusa(QStringLiteral("Informe a operação da nota fiscal."));
    // 3: another invoice of the partner with the new number and series (the unique index on
    // company, partner, number and series guards the write as well).
    TField &numero = nf.FieldByName(QStringLiteral("nfnum"));
    TField &serie = nf.FieldByName(QStringLiteral("nfserie"));
    if (!(numero.Value() == numero.OldValue()) || !(serie.Value() == serie.OldValue())) {
        if (ExisteRegistroSQL(
                QStringLiteral("Select nfcod from nf where nfnum =:0       and nfserie = :1       "
                               "and nfparcod = :2       and nfcod <> :3 and nfempparcod = :4"),
                VarArrayOf({numero.AsInteger(), serie.AsString(),
                            nf.FieldByName(QStringLiteral("nfparcod")).AsInteger(), CodigoNota(),
                            nf.FieldByName(QStringLiteral("nfempparcod")).AsInteger()})))
            Recusa(QStringLiteral("Já existe uma outra nota com mesmo Parceiro, Número e Série"));
    }
    // 4
    nf.FieldByName(QStringLiteral("nfmodelo")).SetAsString(Modelo.left(2));
    // 5, 6
    ConfereDatas(nf);
    // 7, 8
    ConfereTotais(nf);
    // 9
    ConfereDespesas();
    // 10
    if (Opnf.TipoOperacao == QLatin1String("DC"))
        nf.FieldByName(QStringLiteral("nfsupparcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select rcasupparcod from rca where "
                                                     "rcaparcod = :0"),
                                      nf.FieldByName(QStringLiteral("nfrcaparcod")).AsInteger()));
    // 11
    if (QueryNFe->EmEdicao()) {
        if (QueryNFe->State() == dsInsert &&
            QueryNFe->FieldByName(QStringLiteral("nfechave")).AsString().trimmed().isEmpty())
            QueryNFe->Cancel();
        else
            QueryNFe->Post();
    }
    nf.FieldByName(QStringLiteral("nfaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    nf.FieldByName(QStringLiteral("nfalthorario")).SetAsDateTime(DataHoraServidor());
    // 12
    MontaSQLGravacao(DsNF, QStringLiteral("nf"), QStringLiteral("nfcod"));
}

void TDMManNFSai::Gravar(const void *dono, const QString &observacao)
{
    const auto avanca = [this](int etapa) {
        if (AoAvancarGravacao)
            AoAvancarGravacao(etapa);
    };
    QueryNFI->CheckBrowseMode();
    if (QueryNF->EmEdicao())
        QueryNF->Post();
    avanca(1);
    const int nfcod = CodigoNota();
    try {
        TEscopoTransacao transacao(dono);
        // The invoice's row is locked and its NF-e state read again under the lock: an NF-e
        // sent since the edit began is not changed.
        ExecutaSQL(QStringLiteral("select nfcod from nf where nfcod = :0 for update"), nfcod);
        const QString recusa = RecusaAlteracaoNFe(nfcod);
        if (!recusa.isEmpty())
            throw Exception(recusa);
        avanca(2);
        QueryNF->ApplyUpdates();
        avanca(3);
        QueryNFI->ApplyUpdates();
        avanca(4);
        QueryNFe->ApplyUpdates();
        avanca(5);
        if (observacao != ObservacaoCarregada)
            ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1"),
                       VarArrayOf({observacao, nfcod}));
        transacao.Confirmar();
        avanca(6);
    } catch (const EDatabaseError &e) {
        const QString texto = TextoRecusaBanco(e);
        if (texto.isEmpty())
            throw;
        throw Exception(texto);
    }
    ObservacaoCarregada = observacao;
    for (TQuery *q : {QueryNF, QueryNFI, QueryNFe})
        q->CommitUpdates();
    Carrega(nfcod);
}

void TDMManNFSai::Cancela()
{
    QueryNFI->Cancel();
    QueryNFI->CancelUpdates();
    QueryNFe->Cancel();
    QueryNFe->CancelUpdates();
    QueryNF->Cancel();
    QueryNF->CancelUpdates();
    QueryNFAfterScroll(*QueryNF);
}
