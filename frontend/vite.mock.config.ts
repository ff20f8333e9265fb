import { defineConfig, mergeConfig } from 'vite'
import baseConfig from './vite.config'
import { mockBackend } from './preview/mock-backend'

// `npx vite --config vite.mock.config.ts` (or `vite preview` with it): the page with canned answers.
export default mergeConfig(baseConfig, defineConfig({ plugins: [mockBackend()] }))
