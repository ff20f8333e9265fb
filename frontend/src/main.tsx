// The page's start: the path separator first, then the root view.

import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { pathSeparator } from './bridge/commands'
import { ErrorStore } from './stores/error-store'
import { setPathSeparator } from './model/path'
import { AppRoot } from './app/AppRoot'
import './index.css'

async function start() {
  try {
    setPathSeparator(await pathSeparator())
  } catch (error) {
    ErrorStore.getState().appendError(error, 'Reading the path separator')
  }
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  )
}

start()
