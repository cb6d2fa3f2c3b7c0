// TDMNFe: what the authority is asked about one invoice after its sending — the voiding of the
// number of a note that will not be authorised, and the cancellation event of an authorised one.
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/RotinasNFe.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "documents/core/nfe_model/EventoNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Indexed from zero, so month 3 is found at index 2, "Março". The names become folder names under
// XML_AUTOMATICO, so changing a spelling would split one month's files between two folders.
const QStringList kMesesReceita = {
    QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
    QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
    QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
    QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};

// Shared gate of both requests: it throws before the invoice is read or any service object is
// filled. Length is measured on the trimmed text because the trimmed text is what gets sent, so
// padding with spaces does not help reach the minimum.
void ConfereJustificativaReceita(const QString &justificativa)
{
    if (justificativa.trimmed().size() < TDMNFe::MinimoJustificativa)
        throw Exception(QStringLiteral("A justificativa deve ter no mínimo %1 caracteres.")
                            .arg(TDMNFe::MinimoJustificativa));
    if (justificativa.trimmed().size() > 255)
        throw Exception(QStringLiteral("A justificativa deve ter no máximo 255 caracteres."));
}

// The invoice and its NF-e row, of the current company.
std::unique_ptr<TQuery> AbreNotaReceita(int nfcod)
{
    // The left join keeps a note that has no nfe row yet, which InutilizarNumeroNota must be able
    // to load; coalesce then turns the missing protocols into empty strings, so callers test for
    // emptiness alone. The model is computed: operation type 'CF' without an ECF serial number
    // gives 65, otherwise nfmodelo is used, and a blank nfmodelo gives 55.
    auto q = AbreConsultaSQL(
        QStringLiteral(
            "select nf.nfcod, nf.nfnum, nf.nfserie, nf.nfsta, nf.nftipoemissao, nf.nfdtemi, "
            "case when opnf.opnfesp = 'CF' and coalesce(nf.nf_numserieecf, '') = '' then 65 "
            "else coalesce(nullif(nf.nfmodelo, ''), '55')::integer end as modelo, "
            "coalesce(nfe.nfechave, '') as nfechave, "
            "coalesce(nfe.nfe_infprot_nprot, '') as nprot, "
            "coalesce(nfe.nfe_infcanc_nprot, '') as nprotcanc, "
            "coalesce(nfe.nfe_infdeneg_nprot, '') as nprotdeneg, "
            "coalesce(nfe.nfe_infinut_nprot, '') as nprotinut, emp.parcnpjcpf as cnpjemp "
            "from nf join opnf on opnf.opnfcod = nf.nfopnfcod "
            "join par emp on emp.parcod = nf.nfempparcod "
            "left join nfe on nfe.nfenfcod = nf.nfcod "
            "where nf.nfcod = :0 and nf.nfempparcod = :1 and nf.nfcod > 0"),
        VarArrayOf({nfcod, Sessao.CodigoEmpresa}));
    // Callers can read fields straight away, since a returned query is positioned on a row. A note
    // of another company ends here too, because the company is part of the filter.
    if (q->Eof())
        throw Exception(QStringLiteral("Nota fiscal não encontrada nesta empresa."));
    return q;
}

QString TextoReceita(TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo)).AsString();
}

} // namespace

// Number and series may match more than one row; the descending order with limit 1 picks the
// highest nfcod, so of 120 and 340 the answer is 340. Only rows with nftipoemissao 'P' count, the
// same value InutilizarNumeroNota demands.
int TDMNFe::NfcodDaNota(int numero, const QString &serie)
{
    return RetornaValorSQL(QStringLiteral("select nfcod from nf where nfempparcod = :0 and "
                                          "nfnum = :1 and nfserie = :2 and nftipoemissao = 'P' "
                                          "and nfcod > 0 order by nfcod desc limit 1"),
                           VarArrayOf({Sessao.CodigoEmpresa, numero, serie.trimmed()}))
        .AsInteger();
}

// Answers whether a PDF can be written, and tells the user when it cannot. A configured folder
// that does not exist counts as not configured. Without a tela_ the answer is the same, only
// silent.
bool TDMNFe::PastaPDFConfigurada()
{
    const QString pasta = QConf->FieldByName(QStringLiteral("conf_dir_arq_pdf")).AsString();
    if (!pasta.isEmpty() && QFileInfo(pasta).isDir())
        return true;
    if (tela_) {
        tela_->Informar(QStringLiteral("O diretório de arquivos PDF não está configurado."));
        tela_->Informar(QStringLiteral("Se o diretório de arquivos PDF for escolhido o sistema "
                                       "salvará automaticamente o DANFE em *.pdf ."));
    }
    return false;
}

// Returns the full path written, or an empty string on failure. It reports file problems through
// tela_ and does not throw for them, because callers reach it after the authority's answer is
// already in the database and a disk problem must not look like a refused request.
QString TDMNFe::SalvarDocumentoReceita(const QString &nome, const QString &xml, const QDate &data)
{
    QString pasta = QConf->FieldByName(QStringLiteral("conf_dir_arq_xml")).AsString();
    // A usable XML folder receives the file directly, with no subfolders. The company, year and
    // month tree is built only for the fallback under confdirinst.
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
        const QString base = QConf->FieldByName(QStringLiteral("confdirinst")).AsString();
        if (base.isEmpty() || !QFileInfo(base).isDir()) {
            if (tela_)
                tela_->Informar(QStringLiteral("O diretório ") + base +
                                QStringLiteral(" não está acessível: ") + nome +
                                QStringLiteral(" não foi salvo."));
            return QString();
        }
        // For company 3 and a note of March 2024 this gives base/XML_AUTOMATICO/3/2024/Março.
        // value() is used instead of indexing because an invalid date has month 0, and value(-1)
        // yields an empty name rather than reading outside the list.
        pasta = base + QStringLiteral("/XML_AUTOMATICO/") + QString::number(Sessao.CodigoEmpresa) +
                u'/' + QString::number(data.year()) + u'/' + kMesesReceita.value(data.month() - 1);
        // The result is not tested here; if the folder could not be created, opening the file
        // below fails and is reported there.
        QDir().mkpath(pasta);
    }
    const QString arquivo = QDir(pasta).filePath(nome);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves an earlier file of the same name intact.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0 || !f.commit()) {
        if (tela_)
            tela_->Informar(QStringLiteral("Não foi possível salvar o arquivo ") + arquivo +
                            QStringLiteral(": ") + f.errorString());
        return QString();
    }
    return arquivo;
}

// Unmet preconditions throw, while a refusal by the authority returns normally with Registrado
// unset and the status and reason filled in. On acceptance the order is database first, then XML,
// then PDF, so the cancellation is recorded even if no file can be saved.
TResultadoReceita TDMNFe::CancelarNaReceita(int nfcod, const QString &justificativa)
{
    ConfereJustificativaReceita(justificativa);
    auto nota = AbreNotaReceita(nfcod);
    const QString numero = TextoReceita(*nota, "nfnum") + u'-' + TextoReceita(*nota, "nfserie");
    if (TextoReceita(*nota, "nprotcanc").size() > 0)
        throw Exception(QStringLiteral("A nota fiscal ") + numero +
                        QStringLiteral(" já está cancelada na receita."));
    const QString protocolo = TextoReceita(*nota, "nprot");
    const QString chave = SomenteNumeros(TextoReceita(*nota, "nfechave"));
    // The key is measured after SomenteNumeros because that cleaned value is what goes into chNFe.
    if (protocolo.isEmpty() || chave.size() != 44)
        throw Exception(QStringLiteral("A nota fiscal ") + numero +
                        QStringLiteral(" não está autorizada na receita."));

    TConfiguracoesNFe &conf = FisNFe1->Configuracoes();
    EventoNFe::TEventoNFe &evento = FisNFe1->EventoNFe();
    // The event list belongs to the shared FisNFe1 and may hold an earlier event. Clearing it
    // makes the new event the only one, which Items(0) relies on when the answer is read.
    evento.Evento->Clear();
    // A reference into the list, not a copy: filling it fills what the service sends. Its Id and
    // dhEvento are read again after sending, so the list must not be cleared before the method
    // ends.
    EventoNFe::TInfEvento &inf = *evento.Evento->New()->InfEvento;
    inf.tpAmb = conf.WebServices().Ambiente();
    inf.CNPJ = SomenteNumeros(TextoReceita(*nota, "cnpjemp"));
    inf.chNFe = chave;
    inf.dhEvento = QDateTime::currentDateTime();
    inf.tpEvento = TTipoEventoDFe::tevCancelamento;
    inf.nSeqEvento = 1;
    inf.detEvento->nProt = protocolo;
    inf.detEvento->xJust = justificativa.trimmed();
    // The event is of the note's model: an NFC-e's cancellation goes to the consumer-note
    // services.
    const TfisModeloDF modeloAnterior = conf.Geral().ModeloDF();
    conf.Geral().SetModeloDF(nota->FieldByName(QStringLiteral("modelo")).AsInteger() == 65
                                 ? TfisModeloDF::moNFCe
                                 : TfisModeloDF::moNFe);
    // Puts the shared model setting back on every way out, including the early return and
    // exceptions. It lives until the end of the method, so the PDF is also printed under the
    // note's own model.
    struct TRestauraModelo
    {
        TConfiguracoesNFe &conf;
        TfisModeloDF modelo;
        ~TRestauraModelo() { conf.Geral().SetModeloDF(modelo); }
    } restaura{conf, modeloAnterior};

    if (tela_)
        tela_->Progresso(QStringLiteral("Cancelando na receita a nota: ") + numero);
    TNFeEnvEvento &servico = FisNFe1->WebServices().EnvEvento();
    servico.idLote = nfcod;
    // The outcome is kept rather than acted on at once, so that a failed call still returns
    // whatever status and reason were received.
    const bool executou = servico.Executar();
    TResultadoReceita r;
    const EventoNFe::TRetInfEvento &ret = *evento.Evento->Items(0)->RetInfEvento;
    // The event's own status is preferred to that of the service call, as the call can be answered
    // while the event inside it is refused. Zero means the event got no status, and then both
    // number and reason come from the service.
    r.cStat = ret.cStat != 0 ? ret.cStat : servico.cStat;
    r.Motivo = ret.cStat != 0 ? ret.xMotivo : servico.xMotivo;
    // Both tests are needed: the call must succeed and the event itself must carry 135 or 155.
    // Anything else leaves the nfe row untouched.
    if (!executou || (ret.cStat != 135 && ret.cStat != 155)) {
        if (r.Motivo.isEmpty())
            r.Motivo = servico.MensagemServico;
        if (tela_)
            tela_->Informar(QStringLiteral("Cancelamento recusado: ") + QString::number(r.cStat) +
                            QStringLiteral(" - ") + r.Motivo);
        return r;
    }
    // A plain update is enough because the protocol checked above was read from this same nfe row.
    // Writing nfe_infcanc_nprot is what makes a second cancellation stop at the check near the
    // top. User code 0 is stored as null.
    r.Protocolo = ret.nProt;
    r.DataHora = ret.dhRegEvento;
    // Who asked for the cancellation, when it was sent and why, with its protocol.
    ExecutaSQL(QStringLiteral("update nfe set nfe_infcanc_nprot = :0, nfe_infcanc_dhrecbto = :1, "
                              "nfe_infcanc_msg = :2, nfesituacao = 'CANCELADO', "
                              "nfecancusuparcod = nullif(:3, 0), nfecancdthorario = :4, "
                              "nfecancmotivo = :5 where nfenfcod = :6"),
               VarArrayOf({r.Protocolo, r.DataHora, r.Motivo.left(254), Sessao.CodigoUsuario,
                           inf.dhEvento, justificativa.trimmed().left(254), nfcod}));
    r.Registrado = true;
    if (tela_)
        tela_->Informar(QStringLiteral("Nota ") + numero +
                        QStringLiteral(" cancelada na receita. Protocolo: ") + r.Protocolo);

    // The folder follows the invoice's issue date, not the day of cancellation, when the fallback
    // tree is used.
    r.ArquivoXML = SalvarDocumentoReceita(
        SomenteNumeros(inf.Id) + QStringLiteral("-procEventoNFe.xml"), ret.XML,
        nota->FieldByName(QStringLiteral("nfdtemi")).AsDateTime().date());
    if (PastaPDFConfigurada()) {
        FisNFeDANFeRL1->ImprimirEVENTOPDF();
        r.ArquivoPDF = FisNFeDANFeRL1->ArquivoPDF();
    }
    return r;
}

// Works on the number of a note that never got a protocol, so authorised and denied notes are
// turned away. As in CancelarNaReceita, unmet preconditions throw and a refusal returns with
// Registrado unset.
TResultadoReceita TDMNFe::InutilizarNumeroNota(int nfcod, const QString &justificativa)
{
    ConfereJustificativaReceita(justificativa);
    auto nota = AbreNotaReceita(nfcod);
    const QString numero = TextoReceita(*nota, "nfnum") + u'-' + TextoReceita(*nota, "nfserie");
    if (TextoReceita(*nota, "nfsta") == u"EX" || TextoReceita(*nota, "nftipoemissao") != u"P")
        throw Exception(QStringLiteral("A nota fiscal ") + numero +
                        QStringLiteral(" não está pendente de envio."));
    if (!TextoReceita(*nota, "nprotinut").isEmpty())
        throw Exception(QStringLiteral("O número da nota fiscal ") + numero +
                        QStringLiteral(" já está inutilizado."));
    if (!TextoReceita(*nota, "nprot").isEmpty() || !TextoReceita(*nota, "nprotdeneg").isEmpty())
        throw Exception(QStringLiteral("A nota fiscal ") + numero +
                        QStringLiteral(" já tem protocolo da receita: não pode ser inutilizada."));
    // The flag is needed because 0 is also a legitimate conversion result: "000" passes as series
    // 0, while "A1" or a blank series is rejected.
    bool serieOk = false;
    const int serie = TextoReceita(*nota, "nfserie").trimmed().toInt(&serieOk);
    if (!serieOk)
        throw Exception(QStringLiteral("Série inválida para NF-e: ") +
                        TextoReceita(*nota, "nfserie"));
    const QDate emissao = nota->FieldByName(QStringLiteral("nfdtemi")).AsDateTime().date();

    TNFeInutilizacao &servico = FisNFe1->WebServices().Inutilizacao();
    servico.CNPJ = SomenteNumeros(TextoReceita(*nota, "cnpjemp"));
    servico.Modelo = nota->FieldByName(QStringLiteral("modelo")).AsInteger();
    servico.Serie = serie;
    // The year comes from the issue date; the current year stands in only when the note has no
    // valid date.
    servico.Ano = emissao.isValid() ? emissao.year() : QDate::currentDate().year();
    servico.NumeroInicial = nota->FieldByName(QStringLiteral("nfnum")).AsInteger();
    // The service takes a range; equal ends void exactly one number.
    servico.NumeroFinal = servico.NumeroInicial;
    servico.Justificativa = justificativa.trimmed();
    if (tela_)
        tela_->Progresso(QStringLiteral("Inutilizando o número da nota: ") + numero);
    servico.Executar();
    TResultadoReceita r;
    r.cStat = servico.cStat;
    r.Motivo = servico.xMotivo.isEmpty() ? servico.MensagemServico : servico.xMotivo;
    // Success is judged by status alone. With 563 and no protocol, "563" itself is stored, which
    // keeps nfe_infinut_nprot non-empty so that the check above recognises the number as voided
    // next time.
    if (servico.cStat != 102 && servico.cStat != 563) {
        if (tela_)
            tela_->Informar(QStringLiteral("Inutilização recusada: ") + QString::number(r.cStat) +
                            QStringLiteral(" - ") + r.Motivo);
        return r;
    }
    // 563: the range was voided before; without its protocol the status stands for it.
    r.Protocolo = servico.Protocolo.isEmpty() ? QString::number(servico.cStat) : servico.Protocolo;
    r.DataHora = servico.dhRecbto;
    // An upsert, since a note that was never sent may have no nfe row. The conflict clause needs
    // nfenfcod to be unique, and on an existing row it changes only the voiding columns and the
    // situation.
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infinut_nprot, nfe_infinut_dhrecbto, "
                              "nfe_infinut_msg, nfesituacao) values (:0, :1, :2, :3, "
                              "'INUTILIZADO') on conflict (nfenfcod) do update set "
                              "nfe_infinut_nprot = excluded.nfe_infinut_nprot, "
                              "nfe_infinut_dhrecbto = excluded.nfe_infinut_dhrecbto, "
                              "nfe_infinut_msg = excluded.nfe_infinut_msg, nfesituacao = "
                              "excluded.nfesituacao"),
               VarArrayOf({nfcod, r.Protocolo, r.DataHora, r.Motivo.left(254)}));
    r.Registrado = true;
    if (tela_)
        tela_->Informar(QStringLiteral("Número da nota ") + numero +
                        QStringLiteral(" inutilizado. Protocolo: ") + r.Protocolo);

    // With no XML in the answer, ArquivoXML stays unset and no empty file is created.
    if (!servico.XmlProcInutNFe.isEmpty())
        r.ArquivoXML =
            SalvarDocumentoReceita(SomenteNumeros(servico.ID) + QStringLiteral("-procInutNFe.xml"),
                                   servico.XmlProcInutNFe, emissao);
    if (PastaPDFConfigurada()) {
        FisNFeDANFeRL1->ImprimirINUTILIZACAOPDF();
        r.ArquivoPDF = FisNFeDANFeRL1->ArquivoPDF();
    }
    return r;
}
