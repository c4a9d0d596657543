#include "platform/bluetoothstack.h"

#include "platform/bluezstack.h"

#include <QMutex>

namespace {

QMutex &replacementMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<BluetoothStack> &replacement()
{
    static std::shared_ptr<BluetoothStack> stack;
    return stack;
}

} // namespace

std::shared_ptr<BluetoothStack> BluetoothStack::system()
{
    {
        // The transport's threads may ask while a test swaps the stack.
        QMutexLocker lock(&replacementMutex());
        if (replacement())
            return replacement();
    }
    static const std::shared_ptr<BluetoothStack> stack = std::make_shared<BlueZStack>();
    return stack;
}

void BluetoothStack::setSystem(std::shared_ptr<BluetoothStack> stack)
{
    QMutexLocker lock(&replacementMutex());
    replacement() = std::move(stack);
}
