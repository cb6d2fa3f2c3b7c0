// TDMNFe: generating, storing, sending and querying the notes built by CarregarNotas.
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/RotinasNFe.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/validation/InscricaoEstadual.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Tells a denial from an authorisation. ProcessarRetorno and ConsultarSituacaoNFe test it before
// they treat a protocol as granted, because a denied note comes back with a protocol number too;
// the answer decides between the nfe_infdeneg_* and the nfe_infprot_* columns.
bool ProtocoloDenegacao(int cStat)
{
    return cStat == 110 || cStat == 301 || cStat == 302;
}

// The text stored in nfe_infprot_tpamb: "1" for production and "2" for whatever else the value is.
QString AmbienteTexto(TFisTipoAmbiente a)
{
    return a == TFisTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2");
}

// Sets a column of the current list row when the list has it.
void DefineNaLista(TDataSet &notas, const char *campo, const Variant &valor)
{
    // The caller must already have put the row in edit and posts it afterwards. A list without the
    // column is left alone, so screens with different statements can share this code.
    if (TField *f = notas.FindField(QString::fromLatin1(campo)))
        f->SetValue(valor);
}

// A missing column and an empty value both read as an empty text; a caller that must tell them
// apart asks FindField itself, as ValidarNotas does for "inscricao".
QString TextoDaLista(TDataSet &notas, const char *campo)
{
    TField *f = notas.FindField(QString::fromLatin1(campo));
    return f ? f->AsString() : QString();
}

// Positions the list on the invoice's row; false when it is not there.
bool PosicionaNota(TDataSet &notas, int nfcod)
{
    // The loops over the note list use 0 for a note without an invoice code, so 0 is refused
    // before the search. On success the cursor has moved to the row, and the Edit that follows
    // writes there.
    return nfcod > 0 && notas.Locate(QStringLiteral("nfcod"), nfcod);
}

} // namespace

// With a screen set, the question goes to it and its answer comes back; without one the plain
// message box asks and `situacao` is dropped. GerarNFe relies on the returned value to go on.
int TDMNFe::Mensagem(const QString &texto, int botoes, int situacao)
{
    return tela_ ? tela_->Mensagem(texto, botoes, situacao) : MostraMensagem(texto, botoes);
}

// Narrows the caller's own list to the checked rows for the length of the checks, then puts its
// filter back on the normal exit and on an exception alike. The checks run in order and stop at
// the first failure, so the user gets one message at a time.
bool TDMNFe::ValidarNotas(TDataSet &notas, int tipoEmissao, const QString &justificativa)
{
    // Keeps attached controls still while the filter and the cursor move. Each way out below must
    // call EnableControls once, or the screen's grid would stay frozen.
    notas.DisableControls();
    const QString filtroAnterior = notas.Filter();
    const bool filtradoAntes = notas.Filtered();
    bool ok = true;
    try {
        notas.SetFilter(QStringLiteral("check= 'X'"));
        notas.SetFiltered(true);
        notas.First();
        // Being at the end straight after First means the filter left no row, that is, nothing is
        // checked.
        if (notas.Eof()) {
            Mensagem(QStringLiteral("\r\nSelecione a(s) NF(s)."), 4, 9);
            ok = false;
        }
        // `ok` in the condition ends the loop at the first invalid registration, so later invalid
        // notes are named only on the next try.
        for (; ok && !notas.Eof(); notas.Next()) {
            const QString uf = TextoDaLista(notas, "ufsigla");
            // A list without the "inscricao" column skips this check; otherwise TextoDaLista would
            // hand the validator an empty text for a value the list never had.
            if (notas.FindField(QStringLiteral("inscricao")) &&
                InscricaoEstadualInvalida(TextoDaLista(notas, "inscricao"), uf)) {
                Mensagem(QStringLiteral("A Nota : ") + TextoDaLista(notas, "nfnum") +
                             QStringLiteral(" possui inscrição estadual inválida para entrega "
                                            "no estado ") +
                             uf + QStringLiteral("."),
                         4, 1);
                ok = false;
            }
        }
        if (ok && tipoEmissao != 0 && tipoEmissao != 3 && tipoEmissao != 4) {
            Mensagem(QStringLiteral("Os tipos de Emissão disponíveis são: Normal, FSDA e DPEC"), 4,
                     2);
            ok = false;
        }
        // Only 3 and 4 can still be above zero here, since the test before refused the other
        // types. The length is taken as typed: 14 characters are refused, 15 pass.
        if (ok && tipoEmissao > 0 && justificativa.size() < 15) {
            Mensagem(QStringLiteral("No modo de contingênca é necessário colocar uma "
                                    "justificativa com mais de 15 caracteres."),
                     4, 3);
            ok = false;
        }
    } catch (...) {
        // The filter's on/off state goes back before its text, so a list that was not filtered is
        // not filtered by the restored text even for a moment. The normal exit below keeps the
        // same order.
        notas.SetFiltered(filtradoAntes);
        notas.SetFilter(filtroAnterior);
        notas.EnableControls();
        throw;
    }
    notas.SetFiltered(filtradoAntes);
    notas.SetFilter(filtroAnterior);
    notas.EnableControls();
    return ok;
}

// Checks and asks first, then builds, and stores last: a refusal at any of the first three steps
// returns before CarregarNotas touches the component's list. Nothing is sent to the authority
// here; EnviarNFe builds the notes anew for that.
bool TDMNFe::GerarNFe(TDataSet &notas, int tipoEmissao, bool mostrarSQL, const QDateTime &dhCont,
                      const QString &justificativa)
{
    if (!ValidarNotas(notas, tipoEmissao, justificativa))
        return false;
    // Tested before the confirmation because SalvarXML later looks in this folder for each note's
    // file when the XML is also kept in the database.
    const QString pasta = QConf->FieldByName(QStringLiteral("conf_dir_arq_xml")).AsString();
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
        Mensagem(QStringLiteral("O diretório: ") + pasta + QStringLiteral(" não existe."), 8, 8);
        return false;
    }
    // Only the answer 6 goes on; with any other reply nothing is built or stored.
    if (Mensagem(QStringLiteral("Tem certeza que deseja gerar a(s) NFe(s)?"), 16, 6) != 6)
        return false;
    // Fills the component's list and NfcodNotas together; SalvarXML pairs the two by position, so
    // neither may be reordered in between.
    CarregarNotas(notas, tipoEmissao, mostrarSQL, dhCont, justificativa);
    TNotasFiscais &lista = FisNFe1->NotasFiscais();
    // The order matters: the signature covers the generated XML, and the NF-e schema expects the
    // signature to be present, so validation comes after signing. Changing a note after Assinar
    // would break its signature.
    lista.GerarNFe();
    lista.Assinar();
    lista.Validar();
    SalvarXML(notas, tipoEmissao);
    Mensagem(QStringLiteral("\r\nNúmero de NFs geradas: ") + QString::number(lista.Count()), 8, 7);
    return true;
}

// Works through the list CarregarNotas left. For each note it writes the copy in the month folder,
// the key on the list row, the key in `nfe` and, when configured, the XML text in `nf`. A base
// folder that can't be used ends the method before any key is recorded.
void TDMNFe::SalvarXML(TDataSet &notas, int tipoEmissao)
{
    // Each emission type has its own pair of columns, so a contingency key never overwrites the
    // normal one. Type 3, for example, writes nfechave_dpec and nfe_xml_id_dpec and leaves
    // nfechave as it was.
    QString colunas = QStringLiteral("nfechave, nfe_xml_id");
    if (tipoEmissao == 3)
        colunas = QStringLiteral("nfechave_dpec, nfe_xml_id_dpec");
    else if (tipoEmissao == 4)
        colunas = QStringLiteral("nfechave_fsda, nfe_xml_id_fsda");
    // Column names can't be bound as parameters, so the two names are placed in the statement's
    // text; they come from the fixed lists above. Both columns receive the same value, :1.
    const QStringList par = colunas.split(QStringLiteral(", "));
    // By the invoice's code: the recipient of the NF-e may be the test party, and two parties
    // may share a document.
    const QString gravaChave =
        QStringLiteral("insert into nfe (nfenfcod, %1, %2) values (:0, :1, :1) on conflict "
                       "(nfenfcod) do update set %1 = excluded.%1, %2 = excluded.%2")
            .arg(par.at(0), par.at(1));

    const QString base = QConf->FieldByName(QStringLiteral("confdirinst")).AsString();
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        MostraMensagem(
            QStringLiteral("O diretório ") + base + QStringLiteral(" não está acessível."), 4);
        return;
    }
    // The folders are made and tested one level at a time, so the message names the level that
    // failed. The test is whether the folder is there, not what mkpath returned.
    const QString automatico = base + QStringLiteral("/XML_AUTOMATICO");
    QDir().mkpath(automatico);
    if (!QFileInfo(automatico).isDir()) {
        MostraMensagem(QStringLiteral("O diretório '") + automatico +
                           QStringLiteral("'  não pôde ser criado."),
                       4);
        return;
    }
    const QString empresa = automatico + u'/' + QString::number(Sessao.CodigoEmpresa);
    QDir().mkpath(empresa);
    if (!QFileInfo(empresa).isDir()) {
        MostraMensagem(QStringLiteral("O diretório '") + empresa +
                           QStringLiteral("'  não pôde ser criado."),
                       4);
        return;
    }

    const QString pastaXML = QConf->FieldByName(QStringLiteral("conf_dir_arq_xml")).AsString();
    const bool gravaBanco =
        QConf->FieldByName(QStringLiteral("conf_grava_xml_bd")).AsString() == u"S";
    TNotasFiscais &lista = FisNFe1->NotasFiscais();
    for (int i = 0; i < lista.Count(); ++i) {
        NotaFiscal &nota = *lista.Items(i);
        const TNFe &nfe = nota.NFe();
        const QString id = nfe.infNFe.Id;
        // List position i and NfcodNotas position i are the same invoice. A note beyond the codes
        // gets 0, which PosicionaNota refuses.
        const int nfcod = i < NfcodNotas.size() ? NfcodNotas.at(i) : 0;
        const QDate emissao = nfe.ide.dhEmi.date();
        // Year and month come from the note's issue date, not from today, so generating an old
        // invoice again puts its file back in the same folder.
        const QString mes =
            empresa + u'/' + QString::number(emissao.year()) + u'/' + NomeMesNFe(emissao.month());
        if (!QDir().mkpath(mes)) {
            MostraMensagem(QStringLiteral("Problema ao salvar arquivo nos diretórios automaticos! "
                                          "Contate o suporte técnico.\r\n") +
                               QStringLiteral("Não foi possível criar o diretório ") + mes,
                           4);
        } else {
            // This copy is named by the full Id, prefix included, while the file looked for in the
            // XML folder further down is named by the key without it. A month folder that can't be
            // made costs only this copy: the keys are still recorded.
            nota.GravarXML(id + QStringLiteral("-nfe.xml"), mes + u'/');
        }

        // The list row shows the new key in nfechave whatever the emission type; only the `nfe`
        // table separates the types.
        if (PosicionaNota(notas, nfcod)) {
            notas.Edit();
            DefineNaLista(notas, "nfe_xml_id", id);
            DefineNaLista(notas, "nfechave", id);
            notas.Post();
        }
        // Inserts the invoice's row in `nfe` or, when it exists, replaces just this type's two
        // columns. Generating twice therefore leaves one row with the latest key, and its protocol
        // columns are untouched.
        ExecutaSQL(gravaChave, VarArrayOf({nfcod, id}));
        // An NFC-e issued normally also sets the invoice's own model to 65; a contingency issue
        // leaves nfmodelo alone.
        if (tipoEmissao == 0 && nfe.ide.mod == 65)
            ExecutaSQL(QStringLiteral("update nf set nfmodelo = '65' where nfcod = :0"), nfcod);

        const QString chave = RetiraPrefixoChave(id);
        // The XML goes into the database only when the option is on, the note has an invoice code
        // and its file exists in the XML folder.
        if (gravaBanco && nfcod > 0 && QFileInfo(pastaXML).isDir() &&
            QFileInfo::exists(pastaXML + u'/' + chave + QStringLiteral("-nfe.xml"))) {
            try {
                // The signed text is preferred; the document's plain XML is stored only when there
                // is no signed one.
                ExecutaSQL(QStringLiteral("update nf set nfe_texto_xml = :0 where nfcod = :1"),
                           VarArrayOf({nota.XMLAssinado().isEmpty() ? nota.XMLDocumento()
                                                                    : nota.XMLAssinado(),
                                       nfcod}));
            } catch (const Exception &e) {
                // The generation stays valid; the stored text is what failed.
                if (tela_)
                    tela_->Informar(QStringLiteral("Não foi possível gravar o XML da nota ") +
                                    QString::number(nfe.ide.nNF) +
                                    QStringLiteral(" no banco de dados: ") + e.Message());
            }
        }
    }
}

// Turns an exception derived from std::exception into false, so the caller has a single result to
// test. "Finalizado" is reported only after a run that returned true.
bool TDMNFe::EnviarNFe(TDataSet &notas, int tipoEmissao, bool mostrarSQL, const QDateTime &dhCont,
                       const QString &justificativa)
{
    bool ok = false;
    try {
        ok = Processar(notas, tipoEmissao, mostrarSQL, dhCont, justificativa);
    } catch (const std::exception &) {
        ok = false;
    }
    if (ok && tela_) {
        tela_->Progresso(QStringLiteral("Finalizado"));
        tela_->SelecionarNota(QString());
    }
    return ok;
}

// Builds, signs, validates and sends the notes. For a mixed list it calls itself once per batch
// with `somente_` set, and each inner call loads its own invoices and follows them through to
// their results.
bool TDMNFe::Processar(TDataSet &notas, int tipoEmissao, bool mostrarSQL, const QDateTime &dhCont,
                       const QString &justificativa)
{
    CarregarNotas(notas, tipoEmissao, mostrarSQL, dhCont, justificativa);
    // Inside a batch `somente_` is filled, so the inner call skips the split and sends.
    // Contingency lists are not split.
    if (tipoEmissao == 0 && somente_.isEmpty()) {
        // An NFC-e goes to the authority alone, in a synchronous batch, never among NF-e: a
        // mixed list is sent batch by batch, each built again from its own invoices.
        const QList<QList<int>> lotes = LotesEnvio();
        // With a single batch the list just loaded is already right and goes on below without
        // being built again.
        if (lotes.size() > 1) {
            struct TRestaura
            {
                QList<int> &somente;
                // Runs on return and on an exception. Codes left in `somente_` would make the next
                // CarregarNotas take only the last batch's invoices.
                ~TRestaura() { somente.clear(); }
            } restaura{somente_};
            bool ok = true;
            for (const QList<int> &lote : lotes) {
                somente_ = lote;
                // Processar stands before `&& ok` so that it runs even after an earlier batch
                // returned false. With results false, true, true all three batches are tried and
                // the whole still gives false. An exception, however, ends the loop.
                ok = Processar(notas, tipoEmissao, mostrarSQL, dhCont, justificativa) && ok;
            }
            return ok;
        }
    }
    notas.First();
    TNotasFiscais &lista = FisNFe1->NotasFiscais();
    const auto progresso = [this](const char *texto) {
        if (tela_)
            tela_->Progresso(QString::fromUtf8(texto));
    };
    progresso("Gerando...");
    lista.GerarNFe();
    progresso("Assinando...");
    lista.Assinar();
    progresso("Validando...");
    lista.Validar();
    progresso("Enviando...");
    // Type 4 matches neither branch: its notes are generated, signed and validated, nothing is
    // transmitted, and the result is true.
    if (tipoEmissao == 0) {
        // When EnviarLote returns false there is no reply to read, so ProcessarRetorno must not
        // run: it would mark notes from an answer that is not theirs.
        if (!EnviarLote() || lista.Count() == 0)
            return false;
        ProcessarRetorno(notas);
    } else if (tipoEmissao == 3) {
        EnviarDPEC();
        if (lista.Count() == 0)
            return false;
        // EnviarDPEC gives back no result; what counts as registered is decided here, note by
        // note, from the authority's answer to each key.
        ConsultarDPEC(notas);
    }
    return true;
}

// Reads the loaded list and changes nothing. Invoices 10 (NF-e), 11 (NFC-e), 12 (NF-e) and 13
// (NFC-e) give {10, 12}, {11}, {13}.
QList<QList<int>> TDMNFe::LotesEnvio() const
{
    QList<QList<int>> lotes;
    QList<int> nfe;
    const TNotasFiscais &lista = FisNFe1->NotasFiscais();
    for (int i = 0; i < lista.Count(); ++i) {
        const int nfcod = i < NfcodNotas.size() ? NfcodNotas.at(i) : 0;
        if (lista.Items(i)->NFe().ide.mod == 65)
            lotes.append(QList<int>{nfcod});
        else
            nfe.append(nfcod);
    }
    // An empty batch must not get in: Processar reads an empty `somente_` as "not split yet" and
    // would split the list again.
    if (!nfe.isEmpty())
        lotes.prepend(nfe);
    return lotes;
}

// Sends and, for an NF-e batch, fetches the result by receipt. The replies stay in the component's
// service objects, where ProcessarRetorno reads them; true means there is something to read, not
// that the notes were authorised.
bool TDMNFe::EnviarLote()
{
    TWebServices &ws = FisNFe1->WebServices();
    const auto progresso = [this](const QString &texto) {
        if (tela_)
            tela_->Progresso(texto);
    };
    // An NFC-e (alone in its batch) goes to the consumer-note services, synchronously.
    TConfiguracoesNFe &conf = FisNFe1->Configuracoes();
    const TNotasFiscais &lista = FisNFe1->NotasFiscais();
    // Counts on the split made by Processar: model 65 is recognised only when the note is alone in
    // the list.
    const bool nfce = lista.Count() == 1 && lista.Items(0)->NFe().ide.mod == 65;
    const TfisModeloDF modeloAntes = conf.Geral().ModeloDF();
    // Puts the component's document model back on each way out, exceptions included, so an NFC-e
    // batch doesn't leave later calls pointing at the consumer-note services.
    struct TRestauraModelo
    {
        TConfiguracoesNFe &conf;
        TfisModeloDF modelo;
        ~TRestauraModelo() { conf.Geral().SetModeloDF(modelo); }
    } restaura{conf, modeloAntes};
    conf.Geral().SetModeloDF(nfce ? TfisModeloDF::moNFCe : TfisModeloDF::moNFe);

    // A status service that fails or gives no answer is reported; the send goes on.
    try {
        if (!ws.StatusServico().Executar())
            progresso(QStringLiteral("STATUS: ") + ws.StatusServico().MensagemServico);
    } catch (const Exception &e) {
        progresso(QStringLiteral("STATUS: ") + e.Message());
    }
    TNFeRecepcao &envio = ws.Enviar();
    envio.Lote = QStringLiteral("0");
    // Read again after the send, here and in ProcessarRetorno, to choose between the reply itself
    // and the receipt.
    envio.Sincrono = nfce;
    if (!envio.Executar()) {
        progresso(QStringLiteral("ENVIAR:") + envio.MensagemServico);
        // An NFC-e refused in its synchronous reply: the authority's status and reason are kept
        // on the invoice, as a receipt's refusal is, so the note is not taken for one never sent.
        if (envio.Sincrono && envio.cStat > 0 && lista.Count() == 1 && !NfcodNotas.isEmpty()) {
            const TNFe &nfe = lista.Items(0)->NFe();
            // The last condition spares an invoice that already holds a protocol: a refused second
            // send can't turn an authorised note into 'REJEITADO'. The reason is cut to 254
            // characters before it is stored.
            ExecutaSQL(QStringLiteral("update nfe set nfe_infprot_cstat = :0, nfe_infprot_msg = "
                                      ":1, nfesituacao = 'REJEITADO' where nfenfcod = :2 and "
                                      "coalesce(nfe_infprot_nprot, '') = ''"),
                       VarArrayOf({QString::number(envio.cStat), envio.xMotivo.left(254),
                                   NfcodNotas.first()}));
            if (tela_)
                tela_->ResultadoEnvio(QString::number(nfe.ide.nNF),
                                      RetiraPrefixoChave(nfe.infNFe.Id),
                                      QStringLiteral("não confirmada"), envio.xMotivo, envio.cStat);
        }
        // Processar skips ProcessarRetorno on false, which is why the refusal of an NFC-e is
        // recorded above and not there.
        return false;
    }
    TNFeRetRecepcao &retorno = ws.Retorno();
    if (envio.Sincrono)
        return true; // the protocol came with the reply
    // The query by receipt needs the number this send returned, so it is set before Executar.
    retorno.Recibo = envio.Recibo;
    if (tela_)
        tela_->Informar(envio.RespostaServico);
    if (!retorno.Executar()) {
        progresso(QStringLiteral("RETORNO:") + retorno.MensagemServico);
        if (tela_)
            tela_->Informar(QStringLiteral("RETORNO:") + retorno.MensagemServico);
        // A processed batch (104) none of whose notes was authorised still carries their
        // protocols: denials and refusals are recorded as in any other batch.
        if (retorno.NFeRetorno().cStat != 104)
            return false;
    }
    return true;
}

// Settles each note in one of three ways: denied, authorised (recorded, printed, saved as PDF) or
// not confirmed. Expects the list and the service replies just as EnviarLote left them.
void TDMNFe::ProcessarRetorno(TDataSet &notas)
{
    if (tela_)
        tela_->Progresso(QStringLiteral("Obtendo retorno ..."));
    TNotasFiscais &lista = FisNFe1->NotasFiscais();
    TWebServices &ws = FisNFe1->WebServices();
    const TRetConsReciDFe &resposta = ws.Retorno().NFeRetorno();
    const bool sincrono = ws.Enviar().Sincrono;
    for (int i = 0; i < lista.Count(); ++i) {
        NotaFiscal &nota = *lista.Items(i);
        TNFe &nfe = nota.NFe();
        const QString numero = QString::number(nfe.ide.nNF);
        const QString chave = RetiraPrefixoChave(nfe.infNFe.Id);
        const int nfcod = i < NfcodNotas.size() ? NfcodNotas.at(i) : 0;
        if (tela_) {
            tela_->SelecionarNota(numero);
            tela_->Progresso(QStringLiteral("Verificando confirmação da nota... "));
        }
        // The protocol of this note's key, whatever its place in the reply.
        const TProcNFe &prot = nfe.procNFe;
        // Points into the reply, which keeps ownership; stays null when no entry has this key.
        const TProtDFeCollectionItem *doRecibo = nullptr;
        for (const auto &p : resposta.ProtDFe)
            if (p->chDFe == chave)
                doRecibo = p.get();
        // The protocol attached to the note wins, and the receipt's entry fills in when it is
        // blank. A 0 here means neither brought a status.
        const int cStat = prot.cStat != 0 ? prot.cStat : (doRecibo ? doRecibo->cStat : 0);
        const QString motivo =
            !prot.xMotivo.isEmpty() ? prot.xMotivo : (doRecibo ? doRecibo->xMotivo : QString());
        // A protocol number alone is not enough: it must also be for this note's key, or the note
        // counts as not confirmed.
        if (!prot.nProt.isEmpty() && prot.chNFe == chave) {
            const QString dh = prot.dhRecbto.toString(QStringLiteral("dd/MM/yyyy"));
            // Must come before the authorised path, since a denial passes the protocol test above
            // as well. The `continue` keeps a denied note from being printed.
            if (ProtocoloDenegacao(prot.cStat)) {
                if (tela_) {
                    tela_->ResultadoEnvio(numero, chave, QStringLiteral("denegada"), motivo, cStat);
                    tela_->Progresso(QStringLiteral("Gravando protocolo de denegação... "));
                }
                // The list row is only what the screen shows and may be absent; the update of
                // `nfe` below goes by invoice code either way. The row gets the date as text, the
                // table the full date and time.
                if (PosicionaNota(notas, nfcod)) {
                    notas.Edit();
                    DefineNaLista(notas, "nfe_infdeneg_dhrecbto", dh);
                    DefineNaLista(notas, "nfe_infdeneg_nprot", prot.nProt);
                    DefineNaLista(notas, "nfe_infdeneg_msg", prot.xMotivo);
                    notas.Post();
                }
                ExecutaSQL(QStringLiteral("update nfe set nfe_infdeneg_dhrecbto = :0, "
                                          "nfe_infdeneg_nprot = :1, nfe_infdeneg_msg = :2, "
                                          "nfesituacao = 'DENEGADO' where nfenfcod = :3"),
                           VarArrayOf({prot.dhRecbto, prot.nProt, prot.xMotivo, nfcod}));
                continue;
            }
            if (tela_) {
                tela_->ResultadoEnvio(numero, chave, QStringLiteral("confirmada"), motivo, cStat);
                tela_->Progresso(QStringLiteral("Gravando protocolo de envio... "));
            }
            if (PosicionaNota(notas, nfcod)) {
                notas.Edit();
                DefineNaLista(notas, "nfe_infprot_dhrecbto", dh);
                DefineNaLista(notas, "nfe_infprot_nprot", prot.nProt);
                DefineNaLista(notas, "nfe_infprot_msg", prot.xMotivo);
                notas.Post();
            }
            // The statement's last assignment comes from SqlSituacaoAutorizacaoNFe, right after
            // the comma, so that fragment must stay a valid part of a "set" list. The receipt
            // number is the send's own for a synchronous batch and the receipt query's otherwise.
            ExecutaSQL(
                QStringLiteral("update nfe set nfe_infprot_dhrecbto = :0, "
                               "nfe_infprot_nprot = :1, nfe_infprot_msg = :2, "
                               "nfe_infprot_recibo = :3, nfe_infprot_id = :4, "
                               "nfe_infprot_tpamb = :5, nfe_infprot_veraplic = :6, "
                               "nfe_infprot_digval = :7, nfe_infprot_cstat = :8, ") +
                    SqlSituacaoAutorizacaoNFe + QStringLiteral(" where nfenfcod = :9"),
                VarArrayOf({prot.dhRecbto, prot.nProt, prot.xMotivo,
                            sincrono ? ws.Enviar().Recibo : ws.Retorno().Recibo,
                            doRecibo ? doRecibo->Id : QString(), AmbienteTexto(prot.tpAmb),
                            prot.verAplic, prot.digVal, QString::number(prot.cStat), nfcod}));
            // Printing comes after the update, so an error at the printer is raised once the
            // authorisation's update has already run.
            ImprimirNota(i);
            SalvarPDFNota(i);
            if (tela_)
                tela_->Progresso(QStringLiteral("Definindo nota como impressa..."));
            PosicionaNota(notas, nfcod);
        } else {
            // Without a status (0) the screen is told but nothing is written, since no answer is
            // not a refusal. With one, the update touches only an invoice that holds no protocol,
            // so an earlier authorisation survives a refused resend.
            if (tela_)
                tela_->ResultadoEnvio(numero, chave, QStringLiteral("não confirmada"), motivo,
                                      cStat);
            // The authority's refusal stays with the invoice, so one can tell why it is pending.
            if (cStat != 0)
                ExecutaSQL(QStringLiteral("update nfe set nfe_infprot_cstat = :0, "
                                          "nfe_infprot_msg = :1, nfe_infprot_nprot = null, "
                                          "nfesituacao = 'REJEITADO' where nfenfcod = :2 and "
                                          "coalesce(nfe_infprot_nprot, '') = ''"),
                           VarArrayOf({QString::number(cStat), motivo.left(254), nfcod}));
        }
    }
    if (tela_)
        tela_->Informar(resposta.xMotivo);
}

// "2" or " 2 " gives 2; an empty or non-numeric setting gives 1. A "0" is a valid number and
// prints no copy.
int TDMNFe::Copias() const
{
    bool ok = false;
    const int n = numCopias_.trimmed().toInt(&ok);
    return ok ? n : 1;
}

void TDMNFe::ImprimirNota(int indice)
{
    NotaFiscal &nota = *FisNFe1->NotasFiscais().Items(indice);
    if (tela_)
        tela_->Progresso(QStringLiteral("Imprimindo nota: ") + nota.NFe().emit.xFant);
    for (int c = 0; c < Copias(); ++c)
        nota.Imprimir();
}

void TDMNFe::SalvarPDFNota(int indice)
{
    NotaFiscal &nota = *FisNFe1->NotasFiscais().Items(indice);
    if (tela_)
        tela_->Progresso(QStringLiteral("Salvando PDF da nota: ") + nota.NFe().emit.xFant);
    nota.ImprimirPDF();
}

// Sets Sincrono itself because the service object is shared with EnviarLote, which may have left
// it true after an NFC-e. A failed send is only reported; ConsultarDPEC then finds out what was
// registered.
void TDMNFe::EnviarDPEC()
{
    TNFeRecepcao &envio = FisNFe1->WebServices().Enviar();
    envio.Lote = QStringLiteral("0");
    envio.Sincrono = false;
    if (!envio.Executar() && tela_)
        tela_->Progresso(QStringLiteral("ENVIAR:") + envio.MensagemServico);
}

// Asks the authority about each note's key, then records, prints and saves those with a protocol.
// A note without one is reported and skipped, and the rest go on.
void TDMNFe::ConsultarDPEC(TDataSet &notas)
{
    Q_UNUSED(notas);
    if (tela_)
        tela_->Progresso(QStringLiteral("Obtendo retorno DPEC..."));
    TNFeConsulta &consulta = FisNFe1->WebServices().Consulta();
    TNotasFiscais &lista = FisNFe1->NotasFiscais();
    const QString pastaXML = QConf->FieldByName(QStringLiteral("conf_dir_arq_xml")).AsString();
    const QString pastaPDF = QConf->FieldByName(QStringLiteral("conf_dir_arq_pdf")).AsString();
    for (int i = 0; i < lista.Count(); ++i) {
        const TNFe &nfe = lista.Items(i)->NFe();
        const QString numero = QString::number(nfe.ide.nNF);
        const QString chave = RetiraPrefixoChave(nfe.infNFe.Id);
        if (tela_) {
            tela_->SelecionarNota(numero);
            tela_->Progresso(QStringLiteral("consultando nota... "));
        }
        consulta.SetChaveAcesso(nfe.infNFe.Id);
        consulta.Executar();
        if (consulta.Protocolo.isEmpty()) {
            if (tela_)
                tela_->ResultadoDPEC(numero, nfe.infNFe.Id,
                                     QStringLiteral("não confirmada no DPEC"), consulta.xMotivo);
            continue;
        }
        if (tela_) {
            tela_->ResultadoDPEC(numero, nfe.infNFe.Id, QStringLiteral("confirmada no DPEC"),
                                 consulta.xMotivo);
            tela_->Progresso(QStringLiteral("Gravando protocolo de envio... "));
        }
        // By the invoice's code, as the key was stored.
        ExecutaSQL(QStringLiteral("update nfe set nfe_dpec_veraplic = :0, nfe_dpec_xmotivo = :1, "
                                  "nfe_dpec_nregdpec = :2 where nfenfcod = :3 and nfechave_dpec "
                                  "= :4"),
                   VarArrayOf({consulta.verAplic, consulta.xMotivo, consulta.Protocolo,
                               i < NfcodNotas.size() ? NfcodNotas.at(i) : 0, nfe.infNFe.Id}));
        // Printing and PDF work from the file in the XML folder, named by the key without its
        // prefix, and not from the note in memory.
        const QString arquivo = pastaXML + u'/' + chave + QStringLiteral("-nfe.xml");
        if (tela_)
            tela_->Progresso(QStringLiteral("Imprimindo nota DPEC: ") + chave);
        for (int c = 0; c < Copias(); ++c)
            ImprimeDANFEArquivo(*FisNFe1, arquivo);
        // A missing PDF folder costs only the PDF: by now the protocol is recorded and the copies
        // are printed.
        if (pastaPDF.isEmpty() || !QFileInfo(pastaPDF).isDir()) {
            if (tela_) {
                tela_->Informar(
                    QStringLiteral("O diretório de arquivos PDF não está configurado."));
                tela_->Informar(
                    QStringLiteral("Se o diretório de arquivos PDF for escolhido o "
                                   "sistema salvará automaticamente o DANFE em *.pdf ."));
            }
            continue;
        }
        if (tela_)
            tela_->Progresso(QStringLiteral("Salvando PDF da nota: ") + chave);
        SalvaPDFArquivo(*FisNFe1, arquivo);
    }
    if (tela_)
        tela_->Informar(consulta.xMotivo);
}

// Goes through every row the list currently shows, checked or not, and moves its cursor to the
// end. The list row and `nfe` are brought in line with the authority's answer, and each row gets
// one report, even without a key.
bool TDMNFe::ConsultarSituacaoNFe(TDataSet &notas)
{
    TNFeConsulta &consulta = FisNFe1->WebServices().Consulta();
    for (notas.First(); !notas.Eof(); notas.Next()) {
        QString status = QStringLiteral("não confirmada");
        QString motivo, protocolo, data, retorno;
        const QString chaveLista = TextoDaLista(notas, "nfechave");
        // The service is given the digits alone, so a key stored with its letter prefix works as
        // well.
        const QString chave = ExtraiDigitos(chaveLista);
        const int nfcod = notas.FieldByName(QStringLiteral("nfcod")).AsInteger();
        if (chaveLista.trimmed().isEmpty()) {
            motivo = QStringLiteral("CHAVE INVÁLIDA / SEM XML");
        } else {
            consulta.SetChaveAcesso(chave);
            consulta.Executar();
            const int cStat = consulta.cStat;
            if (ProtocoloDenegacao(cStat)) {
                // A denial is written once: when the row already has a denial protocol, the stored
                // one is kept and only the status is reported.
                if (TextoDaLista(notas, "nfe_infdeneg_nprot").trimmed().isEmpty()) {
                    notas.Edit();
                    DefineNaLista(notas, "nfe_infdeneg_dhrecbto",
                                  consulta.dhRecbto.toString(QStringLiteral("dd/MM/yyyy")));
                    DefineNaLista(notas, "nfe_infdeneg_nprot", consulta.Protocolo);
                    DefineNaLista(notas, "nfe_infdeneg_msg",
                                  QStringLiteral("Nota Denegada: ") + consulta.xMotivo);
                    notas.Post();
                    ExecutaSQL(QStringLiteral("update nfe set nfe_infdeneg_dhrecbto = :0, "
                                              "nfe_infdeneg_nprot = :1, nfe_infdeneg_msg = :2, "
                                              "nfesituacao = 'DENEGADO' where nfenfcod = :3"),
                               VarArrayOf({consulta.dhRecbto, consulta.Protocolo, consulta.xMotivo,
                                           nfcod}));
                }
                status = QStringLiteral("denegada");
            } else {
                // Authorisation and cancellation are read one after the other, not as
                // alternatives, because a cancelled note still carries its authorisation. The
                // protocol is written again at each query, so a row that missed its reply at
                // sending is completed here.
                TProcNFe &prot = consulta.protNFe();
                if (!prot.nProt.isEmpty()) {
                    notas.Edit();
                    DefineNaLista(notas, "nfe_infprot_dhrecbto",
                                  prot.dhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
                    DefineNaLista(notas, "nfe_infprot_nprot", prot.nProt);
                    DefineNaLista(notas, "nfe_infprot_msg", prot.xMotivo);
                    notas.Post();
                    AtualizaProtocoloNFe(nfcod, AmbienteTexto(prot.tpAmb), prot.verAplic,
                                         prot.dhRecbto, prot.digVal, QString::number(prot.cStat),
                                         prot.nProt, prot.xMotivo);
                    status = QStringLiteral("confirmada");
                }
                TRetCancNFe &canc = consulta.retCancNFe();
                if (!canc.nProt.isEmpty()) {
                    // As with a denial, the first recorded cancellation stays. The status is set
                    // after the authorisation's, so a note with both ends as "cancelada".
                    if (TextoDaLista(notas, "nfe_infCanc_nprot").trimmed().isEmpty()) {
                        notas.Edit();
                        DefineNaLista(notas, "nfe_infCanc_dhrecbto",
                                      canc.dhRecbto.toString(QStringLiteral("dd/MM/yyyy")));
                        DefineNaLista(notas, "nfe_infCanc_nprot", canc.nProt);
                        DefineNaLista(notas, "nfe_infCanc_msg", canc.xMotivo);
                        notas.Post();
                        ExecutaSQL(QStringLiteral("update nfe set nfe_infcanc_dhrecbto = :0, "
                                                  "nfe_infcanc_nprot = :1, nfe_infcanc_msg = :2, "
                                                  "nfesituacao = 'CANCELADO' where nfenfcod = :3"),
                                   VarArrayOf({canc.dhRecbto, canc.nProt, canc.xMotivo, nfcod}));
                    }
                    status = QStringLiteral("cancelada");
                }
            }
            // Joins the code and the reason: a status of 100 gives a text starting with "100 - ".
            motivo = QString::number(cStat) + QStringLiteral(" - ") + consulta.xMotivo;
            protocolo = consulta.Protocolo;
            data = consulta.dhRecbto.toString(QStringLiteral("dd/MM/yyyy"));
            retorno = consulta.RespostaServico;
        }
        if (tela_)
            tela_->ResultadoConsulta(TextoDaLista(notas, "nfnum"), chave, status, motivo, protocolo,
                                     data, retorno);
    }
    return true;
}
