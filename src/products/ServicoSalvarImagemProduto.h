#pragma once

#include <QString>

// Stores the image a user chose for a product in the installation's image folder
// (<base folder>/orvalek/imagem), named after the product, and gives the path the product row
// keeps (pro.proarqfoto). Touches only the file system.
class TServicoSalvarImagemProduto
{
public:
    // Checks, in this order: the base folder given ("Informe o Diretório Base") and existing,
    // the code given ("Informe o Código do produto"), the image folder existing or created one
    // level below "orvalek". Each failure raises an Exception with its message.
    TServicoSalvarImagemProduto(const QString &diretorioBase, const QString &codigo,
                                const QString &arquivoOrigem);

    QString DiretorioBase() const { return diretorioBase_; }
    QString Codigo() const { return codigo_; }
    QString ArquivoOrigem() const { return arquivoOrigem_; }

    QString DiretorioImagens() const;
    QString NomeArquivoOrigem() const;
    QString ExtensaoArquivoOrigem() const; // with its dot, "" when none
    QString NomeArquivoDestino() const;
    QString CaminhoArquivoDestino() const;

    // Copies the chosen file over the stored one: nothing when the chosen file has the target's
    // name already. The copy goes to a temporary name in the image folder and is renamed over
    // the target, so a failed copy ("Não foi possível copiar a imagem para " + target) leaves
    // the stored image as it was.
    void Salvar();

private:
    QString diretorioBase_;
    QString codigo_;
    QString arquivoOrigem_;
};
