import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { invokeCommand } from './bridge/invoke'
import { ErrorStore } from './explorer/error-store'
import { setPathSeparator } from './explorer/path'
import { AppRoot } from './shell/AppRoot'
import './index.css'

async function start() {
  try {
    setPathSeparator(await invokeCommand<string>('plugin:path|sep'))
  } catch (error) {
    ErrorStore.getState().setCurrentBackendError(error)
  }
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  )
}

start()
