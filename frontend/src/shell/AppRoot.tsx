import { useState } from 'react'
import { ExplorerPage } from '../explorer/ExplorerPage'
import { HomePage } from './HomePage'
import { THEME_STORAGE_KEY, ThemeProvider } from './ThemeProvider'

export function AppRoot() {
  const [showHome, setWhichField] = useState(true)
  return (
    <ThemeProvider defaultTheme="dark" storageKey={THEME_STORAGE_KEY}>
      {showHome ? <HomePage setWhichField={setWhichField} /> : <ExplorerPage setWhichField={setWhichField} />}
    </ThemeProvider>
  )
}
