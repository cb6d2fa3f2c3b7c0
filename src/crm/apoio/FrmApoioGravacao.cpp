// TFrmApoio: the attendance's save — the screen's state handed to TServicoGravarAtendimento, the
// questions asked before its transaction, and what is shown after the commit.
#include "crm/apoio/FrmApoio.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "crm/apoio/ServicoGravarAtendimento.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/GravacaoPVVarejo.h"

#include <QHash>
#include <QSet>

namespace {
namespace apoiograv {

// The field's value, or the default when the dataset has no such field.
Variant Valor(TDataSet *d, const char *campo)
{
    // A null dataset is treated like a missing field: both give a default Variant, which Inteiro,
    // Real and Texto below turn into 0 or an empty text instead of raising.
    TField *f = d ? d->FindField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->Value() : Variant();
}

// Null, missing and stored 0 all come back as 0. Where the difference matters, as for pvdlanc and
// pvdesc in DadosAtendimento, the caller tests Valor itself first.
int Inteiro(TDataSet *d, const char *campo)
{
    const Variant v = Valor(d, campo);
    return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger();
}

double Real(TDataSet *d, const char *campo)
{
    const Variant v = Valor(d, campo);
    return v.IsNull() || v.IsEmpty() ? 0 : v.AsFloat();
}

// A text field; empty when null (a new order's fields nobody typed).
QString Texto(TDataSet *d, const char *campo)
{
    const Variant v = Valor(d, campo);
    return v.IsNull() || v.IsEmpty() ? QString() : v.AsString();
}

// The code a combo's item starts with ("AA - Aceito Aprovado", "3 - TELEFONE").
QString CodigoItem(TComboBox *combo)
{
    // The text is cut at the first space before it is trimmed, so "3 - TELEFONE" gives "3", while
    // an item that starts with a space gives an empty code, which toInt turns into 0. No chosen
    // item also gives an empty code.
    if (!combo || combo->ItemIndex() < 0)
        return QString();
    return combo->Text().section(QLatin1Char(' '), 0, 0).trimmed();
}

// The table's generated columns (the server computes them; writing one is refused), read once.
const QSet<QString> &ColunasGeradas(const QString &tabela)
{
    // The cache lives as long as the program, so a column that becomes generated while it runs is
    // not noticed until the next start. A table without generated columns is cached too, as an
    // empty set, and is not asked for again.
    static QHash<QString, QSet<QString>> geradas;
    auto it = geradas.find(tabela);
    if (it == geradas.end()) {
        QSet<QString> nomes;
        TQuery q(&dbvux());
        q.SQL().SetText(QStringLiteral("select attname from pg_attribute where attrelid = "
                                       "cast(cast(:0 as text) as regclass) and attgenerated <> "
                                       "'' and not attisdropped"));
        // The name goes in as text and the server resolves it to a table through regclass, by the
        // connection's search path; a name it can't resolve makes the query fail.
        q.Params().Items(0).SetAsString(tabela);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            nomes.insert(q.Fields(0).AsString().toLower());
        it = geradas.insert(tabela, nomes);
    }
    // Callers get a reference into the hash. Inserting another table may move its entries, so use
    // the reference within one call, as Extras does, and don't store it.
    return *it;
}

// The columns the service writes itself; every other stored field of the dataset goes as the
// screen holds it, but for those the server computes. Rows the save inserts leave their empty
// fields to the table's defaults (`semNulos`).
void Extras(TDataSet *d, const QString &tabela, const QSet<QString> &proprias,
            QMap<QString, Variant> &colunas, bool semNulos)
{
    // Names are compared in lower case, so the sets passed as `proprias` must be written in lower
    // case as well; a name with a capital would not match and its column would be handed over
    // twice.
    const QSet<QString> &geradas = ColunasGeradas(tabela);
    for (int i = 0; i < d->FieldCount(); ++i) {
        TField &f = d->Fields(i);
        const QString nome = f.FieldName().toLower();
        if (f.FieldKind() != fkData || proprias.contains(nome) || geradas.contains(nome) ||
            (semNulos && f.IsNull()))
            continue;
        colunas.insert(nome, f.Value());
    }
}

} // namespace apoiograv
} // namespace

// Copies the screen into one object, so the service works from values and not from the controls.
// ValidaCodigoFocado is the exception: it looks at the form when it is run. The method walks
// QueryPVI and leaves it on its first row, so a caller must not count on the line that was current
// before.
TDadosAtendimento TFrmApoio::DadosAtendimento()
{
    using namespace apoiograv;
    TDadosAtendimento d;
    d.Empresa = Sessao.CodigoEmpresa;
    d.Usuario = Sessao.CodigoUsuario;
    d.TipoAtendimento = ComboAtend->ItemIndex() < 0 ? QString() : ComboAtend->Text().left(1);
    // The position in this array is the position in ComboStatus, so the two must change together:
    // item 1 gives Realizada. With no item chosen, or one beyond the third, StatusVisita keeps its
    // initial state and GravaAtendimento leaves the visit's status alone.
    static const TStatusVisita status[] = {TStatusVisita::Reagendar, TStatusVisita::Realizada,
                                           TStatusVisita::Tentativa};
    const int i = ComboStatus->ItemIndex();
    if (i >= 0 && i < 3)
        d.StatusVisita = status[i];
    d.Visita = RegistroVisitaTela(0);
    d.Cliente = ClienteAtual();
    d.ValidaCodigoFocado = [this] {
        const std::pair<QWidget *, TLookupApoio> codigos[] = {
            {DBEdit46, TLookupApoio::RCA},          {DBEdit53, TLookupApoio::RCA},
            {DBEdit48, TLookupApoio::Operacao},     {DBEdit44, TLookupApoio::TipoCobranca},
            {DBEdit43, TLookupApoio::Plano},        {DBEdit8, TLookupApoio::Municipio},
            {DBEdit24, TLookupApoio::Municipio},    {DBEdit32, TLookupApoio::Municipio},
            {DBEdit2, TLookupApoio::RamoAtividade}, {DBEdit36, TLookupApoio::Localidade}};
        // A code field that still has the focus has not run its exit handler for what was just
        // typed, so its code is checked here. With the focus elsewhere the callback does nothing.
        QWidget *foco = focusWidget();
        for (const auto &[edit, lookup] : codigos)
            if (edit == foco) {
                // A structured binding can't be captured by a lambda in C++17, hence the plain
                // copy.
                const TLookupApoio qual = lookup;
                ValidaCodigoExistente(foco, [this, qual](QObject *, int tipo, QString &sql) {
                    sql = MontaSQLBusca(qual, tipo);
                });
            }
    };
    // PedidoNovo counts as inserting even when the dataset is no longer in dsInsert. The number,
    // the previous status and the previous attended total then go as 0 or empty, whatever an
    // earlier alteration left in the form's members.
    d.Inserindo = QueryPV->State() == dsInsert || PedidoNovo;
    d.Pedido = d.Inserindo ? 0 : Inteiro(QueryPV, "pvcod");
    d.Situacao = CodigoItem(ComboSit);
    d.StatusAnterior = d.Inserindo ? QString() : StatusAnterior;
    d.TotalAtendidoAnterior = d.Inserindo ? 0 : TotalAtendidoAnteriorAtendimento;
    d.Reserva = ReservaPV;
    d.Atendimento = AtendimentoPV;
    d.ItensAnteriores = ItensAnterioresPV;
    d.Rca = Inteiro(QueryPV, "pvparcod");
    d.RcaAlternativo = Inteiro(QueryPV, "pvrcaaltparcod");
    d.Avalista = Inteiro(QueryPV, "pvavalparcod");
    d.Operacao = Inteiro(QueryPV, "pvopnfcod");
    d.TipoCobranca = Inteiro(QueryPV, "pvtccod");
    d.Plano = Inteiro(QueryPV, "pvppcod");
    d.CanalAtendimento = CodigoItem(ComboCA).toInt();
    d.LivroPreco = LivroCliente;
    d.PedidoCliente = Texto(QueryPV, "pvpedcli");
    d.CodigoRemoto = Texto(QueryPV, "pvcodrem");
    const Variant lancamento = Valor(QueryPV, "pvdlanc");
    if (!lancamento.IsNull() && !lancamento.IsEmpty())
        d.DataLancamento = lancamento.AsDateTime();
    d.ValorTotal = Real(QueryPV, "pvvt");
    if (!Valor(QueryPV, "pvdesc").IsNull())
        d.Desconto = Real(QueryPV, "pvdesc");
    d.DescontoBonificacao =
        Edit10->Text().trimmed().isEmpty() ? 0 : StrToFloat(Edit10->Text().trimmed());
    d.CnpjCpfCliente = Texto(QueryPar, "parcnpjcpf");
    // Each memo goes as a pair: the text now on the screen and the text MostraPedidoRolado read
    // from the table, so a change can be told from an untouched memo. A key that was not loaded,
    // as on a new order, gives an empty old text.
    d.ObsPedido = {MemoObsPed->Lines().Text(),
                   MemosPedidoCarregados.value(QStringLiteral("pvobspv"))};
    d.ObsNota = {Texto(QueryPV, "pvobs"), MemosPedidoCarregados.value(QStringLiteral("pvobs"))};
    d.DadosCobranca = {Texto(QueryPV, "pvdadoscob"),
                       MemosPedidoCarregados.value(QStringLiteral("pvdadoscob"))};
    d.ObsMapa = {Texto(QueryPV, "pvobsmap"),
                 MemosPedidoCarregados.value(QStringLiteral("pvobsmap"))};
    // Columns left out of d.Colunas. One that gets its own member in TDadosAtendimento and is
    // written by the service belongs here too, or it would reach the save by both ways.
    static const QSet<QString> cabecalho = {QStringLiteral("pvcod"),
                                            QStringLiteral("pvempparcod"),
                                            QStringLiteral("pvnumped"),
                                            QStringLiteral("pvsta"),
                                            QStringLiteral("pvcliparcod"),
                                            QStringLiteral("pvparcod"),
                                            QStringLiteral("pvrcaaltparcod"),
                                            QStringLiteral("pvavalparcod"),
                                            QStringLiteral("pvopnfcod"),
                                            QStringLiteral("pvtccod"),
                                            QStringLiteral("pvppcod"),
                                            QStringLiteral("pvpedcli"),
                                            QStringLiteral("pvcodrem"),
                                            QStringLiteral("pvfvcodrem"),
                                            QStringLiteral("pvdlanc"),
                                            QStringLiteral("pvcadhorario"),
                                            QStringLiteral("pvvt"),
                                            QStringLiteral("pvdesc"),
                                            QStringLiteral("pvvtate"),
                                            QStringLiteral("pvvtatecar"),
                                            QStringLiteral("pvqtdetitens"),
                                            QStringLiteral("pvqtdetitensate"),
                                            QStringLiteral("pvclpcod"),
                                            QStringLiteral("pvclpcodate"),
                                            QStringLiteral("pvclippprorrog"),
                                            QStringLiteral("pv_av_codigo"),
                                            QStringLiteral("pv_cg_codigo"),
                                            QStringLiteral("pv_tipo_venda"),
                                            QStringLiteral("pv_canal_atendimento"),
                                            QStringLiteral("pvobs"),
                                            QStringLiteral("pvdadoscob"),
                                            QStringLiteral("pvobspv"),
                                            QStringLiteral("pvobsmap"),
                                            QStringLiteral("pvusuparcodalterando"),
                                            QStringLiteral("pvusuparcod"),
                                            QStringLiteral("pvsupparcod")};
    // Nulls are dropped on a new order but kept on an alteration: there a null means that the user
    // emptied the field, and that has to reach the table.
    Extras(QueryPV, QStringLiteral("pv"), cabecalho, d.Colunas, d.Inserindo);
    if (QueryPVI && QueryPVI->Active()) {
        static const QSet<QString> linha = {
            QStringLiteral("pvipvempparcod"), QStringLiteral("pvipvcod"),
            QStringLiteral("pviseq"),         QStringLiteral("pviprocod"),
            QStringLiteral("pviuvecod"),      QStringLiteral("pviuvessegcod"),
            QStringLiteral("pviuvemult"),     QStringLiteral("pviqtde"),
            QStringLiteral("pviqtdeate"),     QStringLiteral("pviqtdeatecar"),
            QStringLiteral("pvivv"),          QStringLiteral("pvivvate")};
        for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next()) {
            TLinhaAtendimento l;
            l.Produto = Inteiro(QueryPVI, "pviprocod");
            l.Embalagem = Inteiro(QueryPVI, "pviuvessegcod");
            // The packaging comes from pviuvessegcod; a line where that is null or 0 falls back to
            // pviuvecod.
            if (l.Embalagem == 0)
                l.Embalagem = Inteiro(QueryPVI, "pviuvecod");
            l.Qtde = Real(QueryPVI, "pviqtde");
            l.Multiplicador = Real(QueryPVI, "pviuvemult");
            l.Valor = Real(QueryPVI, "pvivv");
            l.Venda = Real(QueryPVI, "pvivvate");
            l.Descricao = Texto(QueryPVI, "ProDes");
            // Lines pass true on an alteration too, so a null field of a line is left out of its
            // columns whether the order is new or not.
            Extras(QueryPVI, QStringLiteral("pvi"), linha, l.Colunas, true);
            // The commission columns came in with the other stored fields just above, so they are
            // taken out after Extras; removing one that isn't there does nothing.
            for (const QString &c : ColunasComissaoPV())
                l.Colunas.remove(c);
            d.Linhas.push_back(l);
        }
        QueryPVI->First();
    }
    return d;
}

// Runs in three stages: the client is posted and the questions are asked, the service verifies and
// saves, and after the commit the screen is read again from the database. Leaving before the
// commit goes through voltaCliente once the client has been posted, so the user goes on editing
// where he was.
void TFrmApoio::GravaAtendimento()
{
    TDadosAtendimento d = DadosAtendimento();
    // The client being edited: his checks and questions now; his rows are written inside the
    // save's transaction.
    const bool clienteEditando = ClienteEditando();
    // Kept in a local because the value is needed after the Post: GravaCliente uses it to tell a
    // new client from an altered one, and voltaCliente puts it back in the member.
    const bool parInserido = parInserido_;
    if (clienteEditando) {
        try {
            // Post runs the client's own checks. EAbort is the silent exception, so the save just
            // stops with no further message; any other exception goes on to the caller.
            QueryPar->Post();
        } catch (const EAbort &) {
            return;
        }
        // Stored here and run later by the service inside its transaction. parcod is read after
        // the client's rows are written, so the order is tied to the code the dataset holds by
        // then.
        d.GravaCliente = [this, parInserido] {
            GravaClienteApoio(DadosCliente(), parInserido, Sessao.CodigoUsuario, MemosCliente());
            return QueryPar->FieldByName(QStringLiteral("parcod")).AsInteger();
        };
    }
    const auto voltaCliente = [this, clienteEditando, parInserido] {
        if (!clienteEditando)
            return;
        // Undoes the Post above: the client goes back to editing, with the same new-or-altered
        // flag. QueryCli is reopened for editing just when it has a row and isn't being edited
        // already.
        QueryPar->Edit();
        parInserido_ = parInserido;
        if (QueryCli->Active() && !QueryCli->IsEmpty() && !QueryCli->EmEdicao())
            QueryCli->Edit();
    };
    // Every question before the transaction: the checks that need none, the maximum plan, the
    // visit's dates. A "No" starts nothing.
    TResultadoAtendimento r;
    try {
        TServicoGravarAtendimento verificacao(d);
        // The first pass finds out whether the plan question is needed. The answer goes into `d`,
        // and a second service is then built from the completed data and verifies it again before
        // saving.
        if (verificacao.Verificar().PlanoDiferente) {
            if (MostraMensagem(QStringLiteral("Esse plano de pagamento não é o plano de pagamento "
                                              "máximo deste cliente. Deseja gravar este pedido "
                                              "mesmo assim ?"),
                               MENS_CONFIRMACAO) != mrYes) {
                voltaCliente();
                return;
            }
            d.AceitaPlanoDiferente = true;
        }
        if (d.Inserindo) {
            // The status chosen on the screen must be in the visit before PerguntaVisitas runs, as
            // that call receives the visit and not the combo.
            if (d.StatusVisita)
                d.Visita.Status = *d.StatusVisita;
            PerguntaVisitas(d.Visita);
        }
        TServicoGravarAtendimento servico(d);
        servico.Verificar();
        // Turned off just while Gravar runs. It is set back to true after it and in both handlers,
        // so a failed save doesn't leave it off.
        MostraStatusPedido = false;
        r = servico.Gravar();
        MostraStatusPedido = true;
    } catch (const EAbort &) {
        MostraStatusPedido = true;
        voltaCliente();
        return;
    } catch (const Exception &e) {
        // Nothing was written: the screen stays editing with its data and its mark.
        MostraStatusPedido = true;
        voltaCliente();
        // The text that TextoRecusaBanco finds for the error wins over the exception's own
        // message. A TRecusaAtendimento brings its own message type; the other exceptions are
        // shown as warnings.
        const QString texto = TextoRecusaBanco(e);
        const auto *recusa = dynamic_cast<const TRecusaAtendimento *>(&e);
        MostraMensagem(texto.isEmpty() ? e.Message() : texto,
                       recusa ? recusa->Tipo() : MENS_ADVERTENCIA);
        return;
    }

    // After the commit.
    if (clienteEditando) {
        // Waits for the commit: had the save failed, voltaCliente would need the client still
        // marked as new or altered.
        ConfirmaClienteApoio(DadosCliente());
        parInserido_ = false;
    }
    if (r.GravouPedido) {
        // The service has already written the order, so the cached rows are dropped first; keeping
        // them would leave the same changes pending. AbrePedido then reads the order as it was
        // stored.
        QueryPV->CancelUpdates();
        QueryPVI->CancelUpdates();
        if (QueryPV->EmEdicao())
            QueryPV->Cancel();
        LiberaListasPedido();
        PedidoNovo = false;
        AbrePedido(r.Pedido, d.Empresa);
    } else if (QueryPV->EmEdicao()) {
        // The attendance was saved without an order, so the entry still open on the screen is
        // discarded.
        QueryPV->Cancel();
    }
    // The editing mark belongs to an existing order, so a new one has none to release. A refused
    // save returns before this point and keeps its mark.
    if (!d.Inserindo && d.Pedido > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), d.Pedido, Sessao.CodigoUsuario);
    MemoCortes->Clear();
    if (r.MostraCortes) {
        // The cuts stay in the memo after the message is closed. When there are cuts the success
        // message is not shown, even if MostraSucesso is set.
        MemoCortes->SetText(r.Cortes.join(QLatin1Char('\n')));
        MemoCortes->SetVisible(true);
        MostraMensagem(r.Cortes.join(QStringLiteral("\r\n")), MENS_ADVERTENCIA);
    } else {
        MemoCortes->SetVisible(false);
        if (r.MostraSucesso)
            MostraMensagem(QStringLiteral("Pedido Gravado com Sucesso"), MENS_INFORMACAO);
    }
    if (d.Inserindo)
        MostraResultadoVisita(r.Visita);
    VisitaAtual = 0;
    AtualizaListasVisitas();
    // The client the save returned comes first, as a client just inserted may have got his code
    // there; without one, the client on the screen is opened again.
    AbreCliente(r.Cliente > 0 ? r.Cliente : ClienteAtual());
}
