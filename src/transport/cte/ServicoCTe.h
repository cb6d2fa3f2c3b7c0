#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDMCTe;
class TQuery;
class TDMConfCTe;
class TDMFisCTe;

// The issue service of the company's own CT-e. It owns the CT-e component's data module, the
// configuration and record data modules and the list of CT-e codes to work on (decimal texts in
// the order added). Every step reports through Mensagem: kinds 0 information, 1 error,
// 3 success; without OnMensagem an error raises and the rest is dropped.
class TServicoCTe
{
public:
    enum TTipoMensagem { tmInformacao = 0, tmErro = 1, tmSucesso = 3 };

    TServicoCTe();
    ~TServicoCTe();

    std::function<void(const QString &texto, int tipo)> OnMensagem;

    TDMFisCTe &DMFisCTe() { return *dmFisCTe_; }
    TDMConfCTe &DMConfCTe() { return *dmConfCTe_; }
    TDMCTe &DMCTe() { return *dmCTe_; }
    const QStringList &Lista() const { return lista_; }
    void LimparLista() { lista_.clear(); }

    // The data query of one CT-e (":0" the code): one row per attached invoice that has its NF-e
    // row, in invoice order, for a billed CT-e of the company current when the service was made
    // (bound, never written into the statement); the columns named by the document's fields.
    TQuery &Consulta() { return *consulta_; }
    void PrepararConsulta();

    void AdicionarCTe(int ctecod);
    void Mensagem(const QString &texto, int tipo);

    // Numbers and bills every listed CT-e (TServicoCTeFaturar), builds their documents afresh in
    // the component's list, generates, signs and validates them and stores their keys. A CT-e
    // whose build fails is reported ("Problema ao Gerar CT-e:") and left out; any other failure
    // is reported as an error and ends the run. True when documents were generated and their
    // keys stored.
    bool Gerar();

    // Adds the document of one billed CT-e of the company to the component's list, filled from
    // the data query group by group (its first row, the cargo and the invoices from every row).
    // Raises when the CT-e has no data or its CST or insurance responsible cannot be written; the
    // document is then taken out of the list again.
    void MontarConhecimento(int ctecod);

    // Applies the session company's `confcte` row to the component: XML folders (one folder per
    // month, files saved), the schema folder beside the program, the certificate's serial number,
    // the tax authority's state and environment. A missing row or an environment other than 1
    // or 2 is reported as an error and the component keeps what it had; true when applied.
    bool LerConfiguracao();

    // Stores the access key (the digits of the document's identifier, "CTe" + 44 digits) of a
    // generated CT-e in its `ctexml` row, created when missing; a key already stored is never
    // replaced. The CT-e's row is locked first, so two stations store one key. True when stored.
    bool GravarChave(int ctecod, const QString &identificador);

    // Sending, query, print and cancellation (ServicoCTeEnvio.cpp); every failure is reported.
    // Enviar generates the listed CT-e and sends them as batch 1, reporting the reception's
    // answer; the authorisation is recorded by Consultar, which queries each listed CT-e by its
    // key and records a status 100 with its protocol in `ctexml`. Imprimir loads each listed
    // CT-e's authorised file and prints its DACTE; the first failure stops it. Cancelar runs
    // TServicoCTeCancelamento with this service's messages.
    void Enviar();
    void Consultar();
    void Imprimir();
    void Cancelar(int ctecod, const QString &justificativa);
    // The authorised file of a CT-e: the component's CT-e folder of the emission month, then the
    // key's digits and "-cte.xml".
    QString NomeArquivoXML(const QDateTime &emissao, const QString &chave);

private:
    void AplicarConfiguracao();

    std::unique_ptr<TDMFisCTe> dmFisCTe_;
    std::unique_ptr<TDMConfCTe> dmConfCTe_;
    std::unique_ptr<TDMCTe> dmCTe_;
    std::unique_ptr<TQuery> consulta_;
    QStringList lista_;
};
