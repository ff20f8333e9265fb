// The colour theme: dark, light or the system's, kept in local storage. Apart from the frame so
// that the root view and the settings panel can both reach it.

import { createContext, useContext, useEffect, useState, type ReactNode } from 'react'

export type Theme = 'dark' | 'light' | 'system' | (string & {})

export const THEME_STORAGE_KEY = 'ovelle-ui-theme'

interface ThemeContextValue {
  theme: Theme
  setTheme: (theme: Theme) => void
}

const ThemeContext = createContext<ThemeContextValue>({ theme: 'system', setTheme: () => {} })

/** Puts the theme's class on the document root; "system" follows the colour scheme of this moment. */
function applyTheme(theme: Theme) {
  const rootElement = document.documentElement
  rootElement.classList.remove('light', 'dark')
  if (theme === 'system') {
    rootElement.classList.add(window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light')
  } else {
    rootElement.classList.add(theme)
  }
}

export function ThemeProvider({
  defaultTheme = 'system',
  storageKey = THEME_STORAGE_KEY,
  children,
}: {
  defaultTheme?: Theme
  storageKey?: string
  children: ReactNode
}) {
  const [theme, setCurrentTheme] = useState<Theme>(() => localStorage.getItem(storageKey) || defaultTheme)

  useEffect(() => applyTheme(theme), [theme])

  const setTheme = (value: Theme) => {
    localStorage.setItem(storageKey, value)
    setCurrentTheme(value)
  }

  return <ThemeContext.Provider value={{ theme, setTheme }}>{children}</ThemeContext.Provider>
}

export function useTheme() {
  return useContext(ThemeContext)
}
