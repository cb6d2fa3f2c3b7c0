/*
 * Forwards commands to a fiscal printer chosen anew at each call and turns any code other than Ok
 * into an exception through Verifica. Ativar opens the port and puts AoImprimir on the device's
 * roll event, which turns printed lines into HTML, stores them and passes them on. Desativar and
 * the destructor hand that event back to its earlier handler. The two Acha lookups are the
 * exception to the error path: they return an empty optional instead of raising.
 */
#include "platform/devices/FisECF.h"

#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"

TFisECF::TFisECF() = default;

TFisECF::TFisECF(FiscalPrinter *dispositivo) : dispositivo_(dispositivo) {}

// The handler installed by Ativar captures this, so leaving it on the device would make the next
// printed line call into a destroyed object. The port is not closed here; Desativar does that.
TFisECF::~TFisECF()
{
    // The workstation's printer outlives the component: give its roll event back.
    if (ligado_ != nullptr)
        ligado_->OnBobinaAdicionaLinhas = eventoAnterior_;
}

// The result is not cached, so the workstation's device may differ between calls; Ativar compares
// it with ligado_ for that reason.
FiscalPrinter &TFisECF::Impressora()
{
    return dispositivo_ != nullptr ? *dispositivo_ : WorkstationFiscalPrinter();
}

QString TFisECF::Dispositivo()
{
    FiscalPrinter &ecf = Impressora();
    QString texto = ecf.Modelo();
    if (auto *simulador = dynamic_cast<SimulatedFiscalPrinter *>(&ecf))
        texto += QStringLiteral(" – ") + simulador->Pasta();
    return texto;
}

// Must follow the command directly, because the message and status it reads belong to the device's
// last command. The generic text is used when the device gives none.
void TFisECF::Verifica(int retorno)
{
    if (retorno == RetornoECF::Ok)
        return;
    FiscalPrinter &ecf = Impressora();
    QString texto = ecf.UltimaMensagem();
    if (texto.isEmpty())
        texto = QStringLiteral("A impressora fiscal recusou o comando (retorno %1).").arg(retorno);
    throw EFiscalPrinter(texto, retorno, ecf.Status());
}

void TFisECF::AoImprimir(const QStringList &linhas)
{
    QStringList html;
    html.reserve(linhas.size());
    // Escaping comes first; done after, it would turn the & of &nbsp; into &amp;. "A <B" becomes
    // "A&nbsp;&lt;B<br>".
    for (const QString &linha : linhas)
        html << linha.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")) +
                    QStringLiteral("<br>");
    // Stored before the listener runs, so a listener that reads MemoBobina already finds these
    // lines.
    bobina_ += html;
    if (OnBobinaAdicionaLinhas)
        OnBobinaAdicionaLinhas(html);
}

void TFisECF::Ativar()
{
    FiscalPrinter &ecf = Impressora();
    // The device reads port and speed when it opens the port, so they must be set before
    // AbrePorta.
    ecf.SetPorta(porta_);
    ecf.SetVelocidade(velocidade_);
    if (!ecf.PortaAberta())
        Verifica(ecf.AbrePorta());
    // Without this test a second Ativar would save our own handler as the previous one, and
    // Desativar would then put it back. If the device has changed, the old one gets its handler
    // back first.
    if (ligado_ != &ecf) {
        if (ligado_ != nullptr)
            ligado_->OnBobinaAdicionaLinhas = eventoAnterior_;
        eventoAnterior_ = ecf.OnBobinaAdicionaLinhas;
        ecf.OnBobinaAdicionaLinhas = [this](const QStringList &linhas) { AoImprimir(linhas); };
        ligado_ = &ecf;
    }
    ativo_ = true;
}

void TFisECF::Desativar()
{
    // Works on ligado_, not Impressora(), so the device released is the one that was hooked.
    // Without an earlier Ativar no port is closed. The result of FechaPorta is not checked.
    if (ligado_ != nullptr) {
        ligado_->OnBobinaAdicionaLinhas = eventoAnterior_;
        eventoAnterior_ = nullptr;
        if (ligado_->PortaAberta())
            ligado_->FechaPorta();
        ligado_ = nullptr;
    }
    ativo_ = false;
}

void TFisECF::CarregaAliquotas()
{
    // Read into a local list so that a refusal, which raises, leaves the previous rates in place.
    QList<AliquotaECF> lidas;
    Verifica(Impressora().Aliquotas(lidas));
    aliquotas_ = lidas;
}

std::optional<AliquotaECF> TFisECF::AchaICMSAliquota(double valor, QChar tipo)
{
    return Impressora().AchaICMSAliquota(valor, tipo);
}

void TFisECF::ProgramaAliquota(double valor, QChar tipo, const QString &posicao)
{
    Verifica(Impressora().ProgramaAliquota(valor, tipo, posicao));
}

void TFisECF::CarregaFormasPagamento()
{
    QList<FormaPagamentoECF> lidas;
    Verifica(Impressora().FormasPagamento(lidas));
    formas_ = lidas;
}

std::optional<FormaPagamentoECF> TFisECF::AchaFPGDescricao(const QString &descricao)
{
    return Impressora().AchaFPGDescricao(descricao);
}

void TFisECF::ProgramaFormaPagamento(const QString &descricao, bool permiteVinculado,
                                     const QString &posicao)
{
    Verifica(Impressora().ProgramaFormaPagamento(descricao, permiteVinculado, posicao));
}

void TFisECF::AbreCupom(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    Verifica(Impressora().AbreCupom(cpfCnpj, nome, endereco));
}

// The department is accepted but not passed on: the device's VendeItem has no such argument.
void TFisECF::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota,
                        double quantidade, double valorUnitario, double desconto,
                        const QString &unidade, const QString &tipoDesconto,
                        const QString &descontoAcrescimo, int /*departamento*/)
{
    Verifica(Impressora().VendeItem(codigo, descricao, aliquota, quantidade, valorUnitario,
                                    desconto, unidade, tipoDesconto, descontoAcrescimo));
}

void TFisECF::SubtotalizaCupom(double descontoAcrescimo, const QString &mensagem)
{
    Verifica(Impressora().SubtotalizaCupom(descontoAcrescimo, mensagem));
}

void TFisECF::EfetuaPagamento(const QString &indiceForma, double valor, const QString &observacao,
                              bool vinculado)
{
    Verifica(Impressora().EfetuaPagamento(indiceForma, valor, observacao, vinculado));
}

void TFisECF::FechaCupom(const QString &mensagem)
{
    Verifica(Impressora().FechaCupom(mensagem));
}

void TFisECF::CancelaCupom()
{
    Verifica(Impressora().CancelaCupom());
}

QString TFisECF::NumCupom()
{
    QString coo;
    Verifica(Impressora().NumeroCupom(coo));
    return coo;
}

QString TFisECF::NumSerie()
{
    QString serie;
    Verifica(Impressora().NumeroSerie(serie));
    return serie;
}

void TFisECF::LeituraX()
{
    Verifica(Impressora().LeituraX());
}

void TFisECF::ReducaoZ(const QDateTime &data)
{
    // Without a valid date the device's defaults apply. Otherwise 5 March 2024 at 18:30 is sent as
    // "05/03/2024" and "18:30:00".
    if (!data.isValid()) {
        Verifica(Impressora().ReducaoZ());
        return;
    }
    Verifica(Impressora().ReducaoZ(data.toString(QStringLiteral("dd/MM/yyyy")),
                                   data.toString(QStringLiteral("HH:mm:ss"))));
}

void TFisECF::ArquivoMFD_DLL(const QDateTime &inicio, const QDateTime &fim, const QString &arquivo,
                             int /*documentos*/, int finalidade)
{
    // Checked before the cast below, so that no value outside the enumeration reaches the device.
    // The times of day in inicio and fim are dropped.
    if (finalidade != FinalidadeSintegra && finalidade != FinalidadeSped)
        throw EFiscalPrinter(
            QStringLiteral("Finalidade de arquivo da impressora fiscal desconhecida: %1.")
                .arg(finalidade),
            RetornoECF::ParametroInvalido);
    Verifica(Impressora().ArquivoMFD(inicio.date(), fim.date(), arquivo,
                                     static_cast<FinalidadeArquivoMFD>(finalidade)));
}
