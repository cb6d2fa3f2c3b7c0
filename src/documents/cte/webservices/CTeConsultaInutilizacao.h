#pragma once

// The situation query of one CT-e by its key (protocol, cancellation and events, the document of
// the list brought up to date) and the voiding of a range of numbers (up to layout 3.00).

#include "documents/cte/model/CTeProc.h"
#include "documents/cte/model/RetEventoCTe.h"
#include "documents/cte/webservices/CTeWebServices.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace fiscte {

class TCTeConsulta : public TCTeWebService
{
public:
    TCTeConsulta(TFisCTe &owner, TConhecimentos &conhecimentos);
    ~TCTeConsulta() override;
    QString ClassName() const override { return QStringLiteral("TCTeConsulta"); }
    // The results and the answer's records; Chave and SepararEventos stay.
    void Clear() override;

    QString Chave() const { return chave_; }
    // A different value loses its letter prefix and must be a valid access key, else
    // EFisCTeException "Chave \"<value>\" inválida." (the key held stays).
    void SetChave(const QString &chave);
    bool SepararEventos = false;

    QString versao;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    // The cancellation's protocol (of the answer or of a cancellation event), else the
    // authorisation's, with its time.
    QString Protocolo;
    QDateTime DhRecbto = DataHoraNaoInformada();
    QString XmlCTeDFe; // the document with its events, when the answer carries events

    TProcCTe &protCTe() { return *protCTe_; }
    TRetCancCTe &retCancCTe() { return *retCancCTe_; }
    TRetEventoCTeCollection &procEventoCTe() { return *procEventoCTe_; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString MontarUFSoap() override;
    // True for an authorised or cancelled CT-e; the document of the key brought up to date and
    // saved, the events saved as configured. A failed save makes it false with its text.
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarPrefixoArquivo() override;

private:
    // The document of the key brought up to date from the answer; a failed save leaves its
    // text in erro.
    void AtualizarDocumento(Conhecimento &doc, const TRetConsSitCTe &ret, QString &erro);
    // Each event of the answer in its own file of the event folders.
    void SalvarEventos(QString &erro);

    TConhecimentos &conhecimentos_;
    QString chave_;
    std::unique_ptr<TProcCTe> protCTe_;
    std::unique_ptr<TRetCancCTe> retCancCTe_;
    std::unique_ptr<TRetEventoCTeCollection> procEventoCTe_;
};

// Voids a range of numbers of a model and series; the signed request and the answer are kept
// together in the ProcInutCTe file. Not offered from layout 4.00.
class TCTeInutilizacao : public TCTeWebService
{
public:
    explicit TCTeInutilizacao(TFisCTe &owner) : TCTeWebService(owner) {}
    QString ClassName() const override { return QStringLiteral("TCTeInutilizacao"); }
    // The results only: the inputs stay.
    void Clear() override;

    QString CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString Justificativa() const { return justificativa_; }
    // Trimmed; empty or under 15 characters is refused through the component's error routine.
    void SetJustificativa(const QString &justificativa);

    QString ID;
    QString versao;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString Protocolo;
    QString XmlProcInut;
    QString ArquivoProcInut;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for cStat 102. For 102 and 682 the ProcInutCTe text is built and saved as
    // configured (682 still returns false: the range is already void); a failed save makes it
    // false with its text.
    bool TratarResposta() override;
    QString MontarMensagemLog() override;
    QString MontarPrefixoArquivo() override;

private:
    QString justificativa_;
};

} // namespace fiscte
